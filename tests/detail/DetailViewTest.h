#pragma once

#include "DetailFixture.h"
#include "detail/OrbDetailView.h"
#include "detail/TextLine.h"

#include <QApplication>
#include <memory>

// A detail view on a fresh fixture, English and light unless a test says
// otherwise, with its parts found by object name.
class DetailViewTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<DetailFixture> f;
    std::unique_ptr<OrbDetailView> view;

    template <typename T> T* part(const char* name)
    {
        T* found = view->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    QString text(const char* name) { return part<TextLine>(name)->text(); }

    static void setLanguage(const char* locale)
    {
        qputenv("LC_ALL", locale);
        qunsetenv("LANGUAGE");
    }

    void start()
    {
        setLanguage("en_US.UTF-8");
        QApplication::setPalette(QPalette(QColor(236, 236, 236)));
        f = std::make_unique<DetailFixture>();
        view = std::make_unique<OrbDetailView>(f->tracker, f->store, f->focus);
    }
    void stop()
    {
        view.reset();
        f.reset();
    }
};
