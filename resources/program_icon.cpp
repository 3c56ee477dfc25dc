/*
 * Gathers the embedded 16, 32 and 48 pixel PNG icons, in that order, into the one span the header
 * declares.
 */
#include "resources/program_icon.h"

#include "program_resources.h"

namespace resources {
namespace {

const std::span<const unsigned char> kProgramIconSizes[] = {
    program_icon_16_png,
    program_icon_32_png,
    program_icon_48_png,
};

}  // namespace

const std::span<const std::span<const unsigned char>> program_icon{kProgramIconSizes};

}  // namespace resources
