// SDL as the window backend sees it: the library is loaded when a window is opened, not
// when the program starts, so that a headless run, the tests and the tools never map it
// (and start as quickly as a program without it). host_window.cpp includes this after
// SDL.h and calls SDL's functions by their names, which lead here.
#pragma once

#include <SDL.h>

#include <string>

// Every SDL function the window uses; a new one goes here too (the build does not link
// SDL, so one left out is an undefined reference).
#define HOST_SDL_FUNCTIONS(F)                                                                      \
    F(SDL_CreateRenderer)                                                                          \
    F(SDL_CreateTexture)                                                                           \
    F(SDL_CreateWindow)                                                                            \
    F(SDL_Delay)                                                                                   \
    F(SDL_DestroyRenderer)                                                                         \
    F(SDL_DestroyTexture)                                                                          \
    F(SDL_DestroyWindow)                                                                           \
    F(SDL_GetCurrentDisplayMode)                                                                   \
    F(SDL_GetCurrentVideoDriver)                                                                   \
    F(SDL_GetDisplayBounds)                                                                        \
    F(SDL_GetError)                                                                                \
    F(SDL_GetDisplayUsableBounds)                                                                  \
    F(SDL_GetModState)                                                                             \
    F(SDL_GetMouseFocus)                                                                           \
    F(SDL_GetPerformanceCounter)                                                                   \
    F(SDL_GetPerformanceFrequency)                                                                 \
    F(SDL_GetRendererOutputSize)                                                                   \
    F(SDL_GetWindowDisplayIndex)                                                                   \
    F(SDL_GetWindowFlags)                                                                          \
    F(SDL_GetWindowSize)                                                                           \
    F(SDL_Init)                                                                                    \
    F(SDL_PollEvent)                                                                               \
    F(SDL_PushEvent)                                                                               \
    F(SDL_Quit)                                                                                    \
    F(SDL_QuitSubSystem)                                                                           \
    F(SDL_RenderClear)                                                                             \
    F(SDL_RenderCopy)                                                                              \
    F(SDL_RenderPresent)                                                                           \
    F(SDL_RenderSetVSync)                                                                          \
    F(SDL_RenderTargetSupported)                                                                   \
    F(SDL_SetHint)                                                                                 \
    F(SDL_SetRelativeMouseMode)                                                                    \
    F(SDL_SetRenderDrawColor)                                                                      \
    F(SDL_SetRenderTarget)                                                                         \
    F(SDL_SetTextureScaleMode)                                                                     \
    F(SDL_SetWindowFullscreen)                                                                     \
    F(SDL_SetWindowMinimumSize)                                                                    \
    F(SDL_SetWindowSize)                                                                           \
    F(SDL_ShowCursor)                                                                              \
    F(SDL_StopTextInput)                                                                           \
    F(SDL_UpdateTexture)                                                                           \
    F(SDL_WaitEventTimeout)                                                                        \
    F(SDL_WarpMouseInWindow)                                                                       \
    F(SDL_WasInit)                                                                                 \
    F(SDL_getenv)                                                                                  \
    F(SDL_strcmp)

// Turns SDL's function names into calls through a table of pointers filled at run time.
// HOST_SDL_FUNCTIONS is the one list behind it: here it declares a pointer for each name, and
// host_sdl.cpp expands it again to look each one up. The defines at the end lead a plain SDL call
// to the matching member of Sdl, so host_sdl_load must have returned true before the first such
// call. They come after the struct because the list has to expand to the bare names here.
struct HostSdl {
// decltype takes the exact type from SDL.h without needing the function at link time: SDL_Delay
// becomes a pointer to a function taking a Uint32 and returning nothing. A name SDL.h does not
// declare fails to compile here.
#define HOST_SDL_POINTER(name) decltype(&::name) name;
    HOST_SDL_FUNCTIONS(HOST_SDL_POINTER)
#undef HOST_SDL_POINTER
};

// The functions once loaded; null before.
extern HostSdl Sdl;

// Loads the library (once; later calls say whether it was loaded). False with a reason
// when it is not installed or lacks a function.
bool host_sdl_load(std::string* error);
// Only reads the state and opens nothing, so asking does not bring SDL into a headless run.
bool host_sdl_loaded();

// From here on, a call of an SDL function goes through its loaded address.
#ifndef HOST_SDL_NO_NAMES
#define SDL_CreateRenderer Sdl.SDL_CreateRenderer
// A macro's own name is not expanded again inside its expansion, so this ends as a plain member
// access. Having no parameters, the define also works where a function's address is taken rather
// than called.
#define SDL_CreateTexture Sdl.SDL_CreateTexture
#define SDL_CreateWindow Sdl.SDL_CreateWindow
#define SDL_Delay Sdl.SDL_Delay
// SDL frees a renderer's textures along with it, so textures are destroyed before their renderer
// or not at all.
#define SDL_DestroyRenderer Sdl.SDL_DestroyRenderer
#define SDL_DestroyTexture Sdl.SDL_DestroyTexture
#define SDL_DestroyWindow Sdl.SDL_DestroyWindow
#define SDL_GetCurrentDisplayMode Sdl.SDL_GetCurrentDisplayMode
#define SDL_GetCurrentVideoDriver Sdl.SDL_GetCurrentVideoDriver
// Speaks for SDL's own failures only. When the library could not be loaded this pointer is null,
// and the reason is in the string host_sdl_load filled.
#define SDL_GetError Sdl.SDL_GetError
#define SDL_GetDisplayBounds Sdl.SDL_GetDisplayBounds
#define SDL_GetDisplayUsableBounds Sdl.SDL_GetDisplayUsableBounds
#define SDL_GetModState Sdl.SDL_GetModState
#define SDL_GetMouseFocus Sdl.SDL_GetMouseFocus
// Counts in units of its own; a difference of two readings becomes seconds when divided by
// SDL_GetPerformanceFrequency.
#define SDL_GetPerformanceCounter Sdl.SDL_GetPerformanceCounter
#define SDL_GetPerformanceFrequency Sdl.SDL_GetPerformanceFrequency
// In pixels, while SDL_GetWindowSize answers in window coordinates; the two can differ on a
// high-density display.
#define SDL_GetRendererOutputSize Sdl.SDL_GetRendererOutputSize
#define SDL_GetWindowDisplayIndex Sdl.SDL_GetWindowDisplayIndex
#define SDL_GetWindowFlags Sdl.SDL_GetWindowFlags
#define SDL_GetWindowSize Sdl.SDL_GetWindowSize
// Loading the library does not initialise it: host_sdl_load comes first, then this.
#define SDL_Init Sdl.SDL_Init
#define SDL_PollEvent Sdl.SDL_PollEvent
#define SDL_PushEvent Sdl.SDL_PushEvent
// Shuts SDL down but leaves the library mapped and Sdl filled, so SDL_Init can follow again
// without another load.
#define SDL_Quit Sdl.SDL_Quit
#define SDL_QuitSubSystem Sdl.SDL_QuitSubSystem
#define SDL_RenderClear Sdl.SDL_RenderClear
#define SDL_RenderCopy Sdl.SDL_RenderCopy
#define SDL_RenderPresent Sdl.SDL_RenderPresent
// Required like every other entry of the list: an SDL 2 without it makes the whole load fail, even
// if vsync is never asked for.
#define SDL_RenderSetVSync Sdl.SDL_RenderSetVSync
#define SDL_RenderTargetSupported Sdl.SDL_RenderTargetSupported
#define SDL_SetHint Sdl.SDL_SetHint
#define SDL_SetRelativeMouseMode Sdl.SDL_SetRelativeMouseMode
#define SDL_SetRenderDrawColor Sdl.SDL_SetRenderDrawColor
// A null texture turns drawing back to the window.
#define SDL_SetRenderTarget Sdl.SDL_SetRenderTarget
#define SDL_SetTextureScaleMode Sdl.SDL_SetTextureScaleMode
#define SDL_SetWindowFullscreen Sdl.SDL_SetWindowFullscreen
#define SDL_SetWindowMinimumSize Sdl.SDL_SetWindowMinimumSize
#define SDL_SetWindowSize Sdl.SDL_SetWindowSize
#define SDL_ShowCursor Sdl.SDL_ShowCursor
#define SDL_StopTextInput Sdl.SDL_StopTextInput
#define SDL_UpdateTexture Sdl.SDL_UpdateTexture
#define SDL_WaitEventTimeout Sdl.SDL_WaitEventTimeout
// SDL answers a warp with a motion event of its own, which arrives like one from the user.
#define SDL_WarpMouseInWindow Sdl.SDL_WarpMouseInWindow
#define SDL_WasInit Sdl.SDL_WasInit
// Even small helpers such as this and SDL_strcmp go through the table, so they too are out of
// reach until the library is loaded.
#define SDL_getenv Sdl.SDL_getenv
#define SDL_strcmp Sdl.SDL_strcmp
#endif
