#pragma once
// Every call the frame makes on a placeholder is written here, in order, as
// "Class.Operation(arguments)". Tests read it; the running program shows the
// same lines in its debug output.
#include <string>
#include <vector>

void PlaceholderRecord(const std::string& call);
std::vector<std::string> PlaceholderCalls();
void ClearPlaceholderCalls();
