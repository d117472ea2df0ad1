# The demo's textures (also packed into the page, web/): pictures that become one-frame
# textures, and lists that become animated ones.
set(DEMO_PICTURES BRICK STONE WOOD METAL GRILLE TILES GRASS CEILING FALLS PILLAR LAMP PLANT SKY)
set(DEMO_REELS WATER FIRE)
