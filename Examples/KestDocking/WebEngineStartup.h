#pragma once

// What a process must settle before its application object exists to show Qt's web
// engine: the OpenGL contexts the engine composes with are shared, and a process that
// runs as root switches the engine's sandbox off (the engine refuses to start its
// sandboxed helper processes as root) and says so on standard error, the message led by
// ProgramName. A process of an ordinary user keeps the sandbox.
void PrepareWebEngine(const char *ProgramName);
