# The two front doors. Both install what they need on a fresh Debian machine.
.PHONY: run test build bench soak dist clean

# WALLPAPER=video or web chooses the sample the program starts with.
run:
	WALLPAPER=$(WALLPAPER) bash scripts/run.sh

test:
	bash scripts/test.sh

build:
	bash scripts/install-deps.sh
	bash scripts/build.sh

bench:
	bash scripts/bench.sh

# An hour of wallpaper changes and shell restarts, by hand; SOAK_MINUTES=5 for a quick check.
soak:
	SOAK_MINUTES=$(SOAK_MINUTES) bash scripts/bench.sh soak

# build/Lumivane-<version>-portable.zip and build/Lumivane-<version>-setup.exe.
dist:
	bash scripts/dist.sh

# LV_BUILD names another build folder for every script (default build/).
clean:
	rm -rf "$${LV_BUILD:-build}"
