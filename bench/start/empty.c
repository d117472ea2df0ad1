/* The least a program can be: start-up's yardstick for the start benchmark. */
int main(void) {
    return 0;
}
