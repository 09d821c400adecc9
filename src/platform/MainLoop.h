#pragma once
// Internal glue between threads, window messages and the application object: waking the
// user-interface thread's event loop and reporting exceptions that have no caller to go to.

namespace ZpMainLoop {

// Makes the user-interface thread's event loop run the synchronised calls and posted messages
// soon. Any thread; does nothing before a Qt application object exists (ProcessMessages and
// WaitFor still deliver then).
void Wake();

// Reports the exception being handled through the application object; never raises.
void ReportException() noexcept;

} // namespace ZpMainLoop
