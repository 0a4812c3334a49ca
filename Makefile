# make run  : install what is missing, build, start Axiora v3 on the simulated hardware
# make test : install what is missing, build with sanitizers, run every test
JOBS ?= $(shell nproc)
RUN_DIR := build-run
TEST_DIR := build

.PHONY: deps run test build-run build-test bench clean

deps:
	@bash scripts/install-deps.sh

build-run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAXIORA_BUILD_TESTS=OFF -DAXIORA_BUILD_BENCH=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

run: build-run
	@bash scripts/run.sh $(RUN_DIR)/out

# Line tables are all a sanitizer report needs, and the build takes less time than with full debug information.
build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DAXIORA_SANITIZE=ON -DAXIORA_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DAXIORA_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench-bin/*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(RUN_DIR) $(TEST_DIR) build-bench
