# The two commands: `make run` plays the intro, `make test` runs the whole suite.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# What the intro plays from, and what is installed: no tests, no benchmarks.
PROGRAMS = intro glx diskette
INSTALLED = $(PROGRAMS) man_pages
# The package sets of scripts/install-deps.sh a target needs besides the player's ("run"),
# and the parts of the build it turns on. A new build folder starts with the programs only,
# so that `make run` needs nothing but the player's packages; a folder configured before
# keeps what it has.
DEPS =
FEATURES =
FRESH = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DINTRO_TESTS=OFF -DINTRO_BENCH=OFF -DINTRO_WEB=OFF)
build test: DEPS = test
build test: FEATURES = -DINTRO_TESTS=ON -DINTRO_BENCH=ON -DINTRO_WEB=ON
test-sanitize: DEPS = test
web: DEPS = web
web: FEATURES = -DINTRO_WEB=ON
bench: DEPS = bench
fuzz: DEPS = fuzz
deb: DEPS = deb

.PHONY: all help deps configure build programs run web test test-sanitize fuzz bench install \
	uninstall deb clean

all: build

help:
	@echo "make run        build intro, glx and the sample diskette, and play the intro in"
	@echo "                $(BUILD)/diskette (ARGS=\"--display ega-mono\" passes options)"
	@echo "make test       build everything and run the whole suite, then again under the"
	@echo "                sanitizers"
	@echo "make test-sanitize  only the suite under the sanitizers, in $(SANITIZE_BUILD)"
	@echo "make web        build the web page $(BUILD)/web/intro.html, the element"
	@echo "                $(BUILD)/web/intro.js and its service worker (emscripten)"
	@echo "make bench      build and run the benchmarks, figures beside their targets"
	@echo "make fuzz       run every fuzz target for FUZZ_SECONDS (now $(FUZZ_SECONDS)) seconds"
	@echo "make install    install into PREFIX (now $(PREFIX)), under DESTDIR when set"
	@echo "make uninstall  remove what the last install wrote"
	@echo "make deb        build the Debian package $(BUILD)/intro_<version>_<arch>.deb"
	@echo "make build      build everything: programs, tests and benchmarks"
	@echo "make clean      remove the build folders"
	@echo "Every target first installs the Debian packages it needs, when missing: make run"
	@echo "only the player's (scripts/install-deps.sh lists each target's set)."

deps:
	@scripts/install-deps.sh run $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(FRESH) $(FEATURES) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

run: programs
	@cd $(BUILD)/diskette && ../intro $(ARGS)

# build/web/: the intro as one web page, intro.html, as the element of intro.js, and the
# page's service worker (emscripten, in build/web-build).
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target web

# The suite twice: as built, then built with AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DINTRO_SANITIZE=ON -DINTRO_BENCH=OFF \
		$(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS over a copy of its seed corpus (clang, libFuzzer).
fuzz: deps
	@FUZZ_BUILD=$(FUZZ_BUILD) scripts/run-fuzzers.sh $(FUZZ_SECONDS)

# The Google benchmarks, then every performance figure beside its target and the ncurses peer's.
bench: deps
	@cmake -S . -B $(BUILD) -G Ninja $(FRESH) -DINTRO_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@python3 bench/run_bench.py $(BUILD)

install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@cmake --build $(BUILD) --target uninstall

# The package is made from the install rules, with the prefix /usr.
deb: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED) package_docs
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
