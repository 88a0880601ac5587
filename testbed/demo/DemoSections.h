// The sections of the demo, one per part of the system that has landed.
// Each throws DemoFailure (or any exception) when what it shows fails.
#pragma once

#include "DemoOutput.h"

// A launch line of the gateway generation, the gateway asked over HTTPS.
void ShowGatewayLaunch(DemoOutput& out);
// Launch lines of two older generations.
void ShowOlderLaunches(DemoOutput& out);
// The single-sign-on login over HTTPS: login form and SOAP service.
void ShowSingleSignOn(DemoOutput& out);
// The user, application-system, resource and operation-log clients.
void ShowPlatformServices(DemoOutput& out);
// A drawn picture up to the storage stand-in and back.
void ShowStorage(DemoOutput& out);
// A 4 x 4 wall with a merge, a split and an undo.
void ShowWallLayout(DemoOutput& out);
// A window tree painted headless and saved as a PNG file.
void ShowWindowTree(DemoOutput& out);
// The worker program as a second process, started and driven by the client's manager.
void ShowWorker(DemoOutput& out);
// Live video from the testbed's media server, decoded by the worker and drawn into a window.
void ShowLiveVideo(DemoOutput& out);
// The storage-service library's play-URL rewrite.
void ShowPlayUrlRewrite(DemoOutput& out);
// No secret given to the system shows in any output file.
void ShowSecretsStayed(DemoOutput& out);
