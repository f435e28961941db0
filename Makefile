# The two front doors. Both install what they need on a fresh Debian machine.
.PHONY: run test build bench clean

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

# LV_BUILD names another build folder for every script (default build/).
clean:
	rm -rf "$${LV_BUILD:-build}"
