#pragma once

#include "workspace/WorkspaceControllersOnDemand.h"

#include <QObject>

// Every feature controller of the workspace, each built on those it depends on, wired together and started: the
// one assembly the window, the tests and the benchmarks build, the tests with their doubles among the
// collaborators. It hands each controller out by reference. It is the parent of a playback controller handed to it
// without one, which then goes after the controllers that play through it.
class WorkspaceControllers : public WorkspaceControllersOnDemand {
    Q_OBJECT

public:
    explicit WorkspaceControllers(WorkspaceCollaborators collaborators, QObject *parent = nullptr);
};
