#include "platform/Workspace.h"

Workspace::~Workspace() = default;

void Workspace::showOnAllDesktops(QWindow*) {}
