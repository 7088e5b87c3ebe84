# The two commands of the README:
#   make run [ROMS=DIR] [ARGS="..."]   install what is missing, build the program
#                                     and our demo set, run the game on the demo
#                                     set (or the set in DIR)
#                                     (ARGS: further options, e.g. --headless --frames 600)
#   make test                          install what is missing, build everything,
#                                     run every test
# CMAKE_ARGS="-DNAME=VALUE ..." is passed to the configure step of both, e.g.
# the folders of the external test suites that `make test` names at its end.
# ROMS and BUILD may hold blanks; within ARGS and CMAKE_ARGS, quote a value
# that holds blanks as the shell would: CMAKE_ARGS="-DNAME='my folder'".
BUILD ?= build/release
ROMS ?= $(BUILD)/roms/demo
ARGS ?=
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)
# What `make run` needs: the program and the demo set, not the tests.
RUN_TARGETS = quorvel romset_demo

# A path as one shell word, whatever it holds: in single quotes, with each
# single quote of its own written as '\''.
quote = '$(subst ','\'',$(1))'
Q_BUILD = $(call quote,$(BUILD))
Q_ROMS = $(call quote,$(ROMS))

.PHONY: run test build deps configure

deps:
	@./tools/install-deps.sh

# CMake refuses to switch the generator of a build folder, and both commands
# build with Ninja: a folder configured by hand with another generator (cmake
# makes Makefiles when given no -G) is configured again from scratch, keeping
# the project's own settings (QUORVEL_*) through an initial cache script.
configure: deps
	@build=$(Q_BUILD); cache="$$build/CMakeCache.txt"; kept="$$build/kept-settings.cmake"; set --; \
	if [ -f "$$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$$cache"; then \
	    echo "$$build was configured for $$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$$cache"), not Ninja:" \
	        "configuring it again for Ninja, keeping its QUORVEL_ settings"; \
	    sed -n 's/^\(QUORVEL_[A-Za-z0-9_]*\):\(BOOL\|STRING\|PATH\|FILEPATH\)=\(.*\)$$/set(\1 [==[\3]==] CACHE \2 "")/p' \
	        "$$cache" > "$$kept" && rm -rf "$$cache" "$$build/CMakeFiles" && set -- -C "$$kept"; \
	fi; \
	cmake -S . -B "$$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$$@" $(CMAKE_ARGS) >/dev/null; \
	status=$$?; rm -f "$$kept"; exit $$status

build: configure
	@cmake --build $(Q_BUILD) -j $(JOBS)

run: configure
	@cmake --build $(Q_BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	$(call quote,$(BUILD)/quorvel) --rom-path $(Q_ROMS) $(ARGS)

test: build
	@./tools/run-tests.sh $(Q_BUILD)
