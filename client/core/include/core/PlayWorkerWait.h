// The platform connection's wait for the play worker (process key 1): while
// the worker is still starting, wait in steps of 500 ms, at most
// milliseconds / 500 + 1 steps; any other state ends the wait at once.
//
// The worker's state comes from the state source set below (the worker
// manager's table); without one there is no play worker to wait for.
#pragma once

// Worker states: 0 stopped, 1 starting, 2 running; -1 no such worker.
using PlayWorkerStateFn = int (*)();

void SetPlayWorkerStateSource(PlayWorkerStateFn source);
// Returns the number of 500 ms steps waited.
int WaitPlayWorkerStarted(int milliseconds);
