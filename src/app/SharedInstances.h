#pragma once

class Workspace;

// The platform workspace the shared instances are built on.
Workspace& sharedWorkspace();
