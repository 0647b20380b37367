// Maps the VST 2.4 SDK header name onto the fst shim.
#pragma once
#include "vek_fst_shim.h"
