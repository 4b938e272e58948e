#pragma once
// The replay test classes, each run by its function.

int runReplayMathTests(int argc, char** argv);
int runReplayControllerTests(int argc, char** argv);
int runReplayKeysTests(int argc, char** argv);
int runArchiveRulesTests(int argc, char** argv);
