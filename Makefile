# The two commands a developer needs: `make play` and `make test`.
BUILD ?= build/default
JOBS ?= $(shell nproc)

.PHONY: play test soak build bench asan tsan fuzz bootstrap clean web web-serve web-phone format

bootstrap:
	@bash tools/bootstrap.sh

build: bootstrap
	@cmake --preset default > /dev/null
	@cmake --build --preset default -j $(JOBS)

play: build
	@bash tools/play.sh $(BUILD)/src/app/mixstage

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Two simulated hours of play; the peak memory must match a short session's (make test plays three minutes).
SOAK_MINUTES ?= 120
soak: build
	@cd $(BUILD) && MIXSTAGE_SOAK_MINUTES=$(SOAK_MINUTES) ctest --output-on-failure -R 'SoakTest' --timeout 3600

bench: bootstrap
	@cmake --preset release > /dev/null
	@cmake --build --preset release -j $(JOBS)
	@bash bench/run.sh build/release

# The sanitizer builds read the default build's generated content, so that build comes first. They
# leave out, by label (tests/CMakeLists.txt says why), what the default build has checked and they
# would only repeat slowly.
ASAN_SKIP = regenerate|looks-more-themes|browser
TSAN_SKIP = regenerate|looks|content-rules|browser
asan: build
	@cmake --preset asan > /dev/null
	@cmake --build --preset asan -j $(JOBS)
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) --timeout 600 -LE '$(ASAN_SKIP)'

tsan: build
	@cmake --preset tsan > /dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@cd build/tsan && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE '$(TSAN_SKIP)'

# Formats every C++ file git tracks with .clang-format.
format: bootstrap
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# libFuzzer targets of the save-record readers and the scene loader, built with clang; each runs
# FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: bootstrap
	@cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# The browser build in build/web (see README): Debian's emscripten, the libraries it links built once
# from Debian's sources into $(MIXSTAGE_WEB_CACHE) (outside the clone), the default build's content.
export MIXSTAGE_WEB_CACHE ?= $(HOME)/.cache/mixstage-web
WEB_PORT ?= 8080
web: build
	@bash tools/bootstrap-web.sh
	@JOBS=$(JOBS) bash tools/web/build-deps.sh
	@NODE_PATH=/usr/share/nodejs cmake --preset web > /dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

# Serves the page on this machine only (http://127.0.0.1:$(WEB_PORT)/).
web-serve: web
	@python3 tools/web/serve.py --host 127.0.0.1 --port $(WEB_PORT)

# Builds and serves the page to the local network, for a phone on the same network (the address to
# open is printed).
web-phone: web
	@python3 tools/web/serve.py --host 0.0.0.0 --port $(WEB_PORT)

clean:
	@rm -rf build
