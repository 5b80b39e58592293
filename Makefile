# The two commands for users: `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
TEST_PACKAGES := dosbox tmux mtools dosfstools
# Tools each package provides, to tell whether it is installed.
TEST_TOOLS := dosbox tmux mcopy mkfs.fat

.PHONY: all build dos run dos-run test packages bench clean

all: build

build:
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

dos: build
	@ls -l $(BUILD)/dos/CERTMENU.COM

# A fresh copy of the sample master directory, and the menu in this terminal.
run: build
	@rm -rf $(BUILD)/run && cp -r examples/master $(BUILD)/run
	@cd $(BUILD)/run && ../certmenu

# CERTMENU.COM in a DOSBox window, on a fresh copy of the sample master
# directory as drive C: (the program itself on D:).
dos-run: build
	@rm -rf $(BUILD)/dos-run && cp -r examples/master $(BUILD)/dos-run
	@dosbox -c "mount c $(BUILD)/dos-run" -c "mount d $(BUILD)/dos" -c "c:" -c "d:certmenu"

# Installs the test tools when missing and running as root; elsewhere the
# tests that need them are skipped (but fail under CI=true).
packages:
	@missing=""; for tool in $(TEST_TOOLS); do command -v $$tool >/dev/null || missing=yes; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing $(TEST_PACKAGES)"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(TEST_PACKAGES) >/dev/null; \
	  else \
	    echo "Missing test tools (install $(TEST_PACKAGES)); their tests will be skipped"; \
	  fi; \
	fi

test: packages build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Figures, not tests: copy throughput, the size of CERTMENU.COM, the memory it
# keeps while a child runs (DOSBox), and a whole run of entry 2.
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(BUILD)/tests/bench/copy_bench
	@echo "CERTMENU.COM: $$(stat -c %s $(BUILD)/dos/CERTMENU.COM) bytes (target at most 8192)"
	@$(BUILD)/tests/bench/dos_memory_bench
	@tests/bench/entry_run_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
