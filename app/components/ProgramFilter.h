#pragma once
// One event filter of type F for the whole program, made and installed on the
// application at the first call; later calls do nothing, as do calls before
// the application exists.
#include <QApplication>
#include <QPointer>

template <class F>
void InstallProgramFilter() {
    static QPointer<F> filter;
    if (filter || !qApp)
        return;
    filter = new F(qApp);
    qApp->installEventFilter(filter);
}
