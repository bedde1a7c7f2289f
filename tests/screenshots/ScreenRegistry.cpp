#include "ScreenRegistry.h"

namespace {

QList<Screen> &screens()
{
    // Built on first use, so registrations from any file find it, whatever order the files start in.
    static QList<Screen> table;
    return table;
}

} // namespace

ScreenRegistration::ScreenRegistration(Screen screen)
{
    screens().append(std::move(screen));
}

const QList<Screen> &registeredScreens()
{
    return screens();
}
