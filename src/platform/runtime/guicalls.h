// Calls a worker thread hands to the GUI thread: the GUI's objects are
// touched on the GUI thread only, so a worker that has a picture, a
// progress step or a question for the user passes it over as a call.
#pragma once

#include <functional>

// True on the thread that runs the application's event loop (or, before
// there is an application, on any thread).
bool IsGuiThread();
// Queues the call for the GUI thread and returns at once; on the GUI
// thread it is queued too, to run from the event loop.
void GuiCallPost(std::function<void()> call);
// Runs the call on the GUI thread and returns when it has run: directly on
// the GUI thread, otherwise queued and waited for. A GUI thread that waits
// for workers runs GuiCallsRun meanwhile, so that this never deadlocks.
void GuiCallSend(const std::function<void()>& call);
// On the GUI thread: runs the calls queued so far. Elsewhere nothing.
void GuiCallsRun();
