# Two entry points: `make run` builds and starts the calculator, `make test`
# builds and runs the whole test suite. Both first install what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps clean screenshot

run: build
	$(BUILD)/tabulon $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

# Regenerates the README's picture with the program's own screenshot command.
screenshot: build
	$(BUILD)/tabulon --script docs/readme-picture.script

clean:
	rm -rf $(BUILD)
