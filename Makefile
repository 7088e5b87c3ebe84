# The two commands of the README:
#   make run [ROMS=DIR] [ARGS="..."]   install what is missing, build, run the game on
#                                     our demo set (or the set in DIR)
#                                     (ARGS: further options, e.g. --headless --frames 600)
#   make test                          install what is missing, build, run every test
BUILD ?= build/release
ROMS ?= $(BUILD)/roms/demo
ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure

deps:
	@./tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quorvel --rom-path $(ROMS) $(ARGS)

test: build
	@./tools/run-tests.sh $(BUILD)
