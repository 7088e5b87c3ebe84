# The two commands of the README:
#   make run [ROMS=DIR] [ARGS="..."]   install what is missing, build the program
#                                     and our demo set, run the game on the demo
#                                     set (or the set in DIR)
#                                     (ARGS: further options, e.g. --headless --frames 600)
#   make test                          install what is missing, build everything,
#                                     run every test
# CMAKE_ARGS="-DNAME=VALUE ..." is passed to the configure step of both, e.g.
# the folders of the external test suites that `make test` names at its end.
BUILD ?= build/release
ROMS ?= $(BUILD)/roms/demo
ARGS ?=
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)
# What `make run` needs: the program and the demo set, not the tests.
RUN_TARGETS = quorvel romset_demo

.PHONY: run test build deps configure

deps:
	@./tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	$(BUILD)/quorvel --rom-path $(ROMS) $(ARGS)

test: build
	@./tools/run-tests.sh $(BUILD)
