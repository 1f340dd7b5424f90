#pragma once
// Moved; this forwarding header goes once every caller uses the new path.
#include "platform/process/TerminationSignals.h"
