// ui/web_engine_map.cpp: the map module: the map page in a QWebEngineView.
#include "ui/web_engine_map.h"

#include "ui/map_control.h"

#include <QFile>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <string>
#include <vector>

// Q_INIT_RESOURCE must be used outside any namespace (it declares a global).
static void load_map_resources()
{
    Q_INIT_RESOURCE(map);
}

namespace ui {
namespace {

// The title the page takes once the maps library has made the map; the
// program's scripts need the map, so they wait for it.
const QString map_ready_title = QStringLiteral("map ready");

QString map_page_text()
{
    QFile page(QStringLiteral(":/map/map.html"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(page.readAll());
}

class web_engine_page final : public map_page_i {
public:
    web_engine_page(QWidget* parent, const std::string& library_script, const std::string& page_base);
    ~web_engine_page() override { delete m_view.data(); }

    QWidget* window() override { return m_view.data(); }
    void run_script(const std::string& script) override;

private:
    void title_changed(const QString& title);

    QPointer<QWebEngineView> m_view;
    bool m_ready = false;
    std::vector<std::string> m_waiting;
};

web_engine_page::web_engine_page(QWidget* parent, const std::string& library_script,
                                 const std::string& page_base)
    : m_view(new QWebEngineView(parent))
{
    QWebEnginePage* page = m_view->page();
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    QWebEngineScript library;
    library.setName(QStringLiteral("map_library"));
    library.setInjectionPoint(QWebEngineScript::DocumentCreation);
    library.setWorldId(QWebEngineScript::MainWorld);
    library.setSourceCode(QString::fromStdString(library_script));
    page->scripts().insert(library);

    QObject::connect(page, &QWebEnginePage::titleChanged, m_view,
                     [this](const QString& title) { title_changed(title); });
    page->setHtml(map_page_text(), QUrl(QString::fromStdString(page_base)));
}

void web_engine_page::run_script(const std::string& script)
{
    if (!m_view)
        return;
    if (!m_ready) {
        m_waiting.push_back(script);
        return;
    }
    m_view->page()->runJavaScript(QString::fromStdString(script));
}

// A page whose map never comes (no network, a refused key) keeps the
// scripts waiting: there is no map for them.
void web_engine_page::title_changed(const QString& title)
{
    m_ready = title == map_ready_title;
    if (!m_ready)
        return;
    std::vector<std::string> waiting;
    waiting.swap(m_waiting);
    for (const std::string& script : waiting)
        run_script(script);
}

}  // namespace
}  // namespace ui

ui::map_page_i* tsv_make_map_page(QWidget* parent, const std::string& library_script, const std::string& page_base)
{
    static const bool resources_loaded = (load_map_resources(), true);
    (void)resources_loaded;
    return new ui::web_engine_page(parent, library_script, page_base);
}
