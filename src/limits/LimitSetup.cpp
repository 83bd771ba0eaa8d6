#include "limits/LimitSetup.h"

#include "limits/LimitSettings.h"
#include "limits/LimitTexts.h"
#include "support/text/L10n.h"

LimitSetup::LimitSetup(const QString& confPath, Categories::EntryPath entryPath, AppName appName,
                       AppTracker& tracker, QObject* parent)
    : QObject(parent), m_watch(confPath), m_appName(std::move(appName)),
      m_categories(std::move(entryPath)),
      m_monitor(tracker, m_categories, [this](const LimitEvent& event) {
          // The language of the moment of the notice, not of the start, for
          // the application's name as for the words around it. An
          // application's rule names it by its id.
          LimitEvent told = event;
          LimitProgress& p = told.progress;
          if (p.category.isEmpty() && m_appName)
              p.application = m_appName(p.rule.target, p.application);
          const LimitTexts::Notice notice =
              LimitTexts::notice(told, m_categories, L10n::isChinese());
          m_notifier.notify(notice.summary, notice.body);
      })
{
    connect(&m_watch, &ConfWatch::changed, this, &LimitSetup::reload);
    reload();
}

void LimitSetup::reload()
{
    const ConfFile conf = ConfFile::parse(m_watch.text(), m_watch.path());
    m_categories.apply(CategorySettings(conf));
    // Categories first: a limit may name a category the file just added.
    m_monitor.setRules(LimitSettings(conf).rules());
}
