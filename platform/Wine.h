// Whether the program runs under Wine, for the few places where Wine's
// display needs what Windows does not (and Windows must not get).
#pragma once

// Looked up once, at static initialisation: the system's native layer
// exports wine_get_version only under Wine (looked up, never loaded).
bool RunsUnderWine();
