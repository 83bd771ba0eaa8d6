#pragma once

class AppTracker;
class DashboardLauncher;
class FocusSource;

// What the user can ask for from both the tray menu and the detail panel's
// footer. Kept in one place so the two can never disagree on what "pause" or
// "dashboard" means.
namespace UserActions {

// Reads the tracker at the moment of the press, not the label the user saw:
// the label may be a tick behind.
void togglePause(AppTracker& tracker);

// Hands the dashboard's address to the default browser; false when it could
// not be handed over. Nothing answers back: the dashboard is another program.
// With a launcher set, the launcher opens it, starting the dashboard first
// when nothing answers at its address.
bool openDashboard(FocusSource& focus);

// The program sets one for its whole run (and null before it goes); without
// one the address is handed over as it is.
void setDashboardLauncher(DashboardLauncher* launcher);

} // namespace UserActions
