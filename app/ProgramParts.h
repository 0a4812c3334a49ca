#pragma once
// What the program registers before it makes its forms: the work menu, the
// pages, the configuration editor's defaults and page, the status windows,
// the library selector with the status poller, and the wheel guard.
// main() calls it, and so do the tests that start the program as it starts.
void RegisterProgramParts();
