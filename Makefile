# The two front doors. Both install what they need on a fresh Debian machine.
.PHONY: run test build bench dist clean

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

# build/Lumivane-<version>-portable.zip and build/Lumivane-<version>-setup.exe.
dist:
	bash scripts/dist.sh

# LV_BUILD names another build folder for every script (default build/).
clean:
	rm -rf "$${LV_BUILD:-build}"
