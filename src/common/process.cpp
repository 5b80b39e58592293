// The environment segment that start-up keeps for the whole run.
#include "common/process.h"

namespace {

uint16_t kept_environment_segment;

}  // namespace

uint16_t environment_segment() {
    return kept_environment_segment;
}

void keep_environment_segment(uint16_t segment) {
    kept_environment_segment = segment;
}
