#pragma once
// The families this program knows; each defined in its own file.
#include "protocol/firmware/family.h"

const TFirmwareFamily& OriginalFamily();
const TFirmwareFamily& NanoVNADFamily();
const TFirmwareFamily& NanoVNAHFamily();
