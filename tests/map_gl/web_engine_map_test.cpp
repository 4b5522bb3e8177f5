// The locate dialog's map in Qt WebEngine, from the map module loaded as the
// program loads it: the program's map page loads the maps library from a
// fake maps service on loopback HTTP, which records every call the page and
// the map control's scripts make; the test reads the record back from the
// page. A build without the engine skips it.
#include "ui/control_host.h"
#include "ui/map_control.h"
#include "web/map_scripts.h"

#include <gtest/gtest.h>

#ifdef TSV_WEB_MAP
#include "support/scoped_env.h"
#include "ui/map_module.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#endif

#if defined(TSV_WEB_MAP) && defined(__has_feature)
#if __has_feature(address_sanitizer)
// Chromium, not built with AddressSanitizer, frees some of its objects
// through a base class of another size (as in the program, shell/main.cpp).
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
#endif

namespace web_engine_map_test {

#ifdef TSV_WEB_MAP

// A fake maps library: records its own address's query, every object the
// page makes and every call on them, in `calls`, then calls the callback the
// query names, as the real library does once loaded.
constexpr char fake_library[] = R"(
var calls = ['library ' + document.currentScript.src.split('?')[1]];
function at(p) { return p.lat + ',' + p.lng; }
var google = { maps: {
  LatLng: function (lat, lng) { this.lat = lat; this.lng = lng; },
  Map: function (element, options) {
    calls.push('map ' + element.id + ' at ' + at(options.center) + ' zoom ' + options.zoom);
    this.setCenter = function (p) { calls.push('centre ' + at(p)); };
    this.fitBounds = function (b) { calls.push('fit ' + b); };
  },
  Marker: function (options) {
    calls.push('marker ' + at(options.position));
    this.setMap = function (m) { if (!m) calls.push('marker removed'); };
  },
  places: {
    PlacesServiceStatus: { OK: 'OK' },
    PlacesService: function () {
      this.getDetails = function (request, done) {
        calls.push('details ' + request.placeId);
        done({ geometry: { location: new google.maps.LatLng(50.08, 14.42), viewport: 'praha' } }, 'OK');
      };
    }
  }
} };
initMap();
)";

// A plain HTTP server on loopback that answers every request with the fake
// library; keeps the request lines.
class fake_maps_server {
public:
    fake_maps_server()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the fake maps server could not listen");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~fake_maps_server()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    std::string script_address() const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/maps/api/js";
    }
    std::vector<std::string> requests()
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void serve()
    {
        for (;;) {
            const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            {
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(request.substr(0, request.find("\r\n")));
            }
            const std::string body = fake_library;
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            (void)::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(peer);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// The page's `calls` once it holds `count` entries (events run meanwhile);
// what it holds after 60 s otherwise.
std::vector<std::string> recorded_calls(QWebEnginePage& page, std::size_t count)
{
    std::vector<std::string> calls;
    QElapsedTimer waited;
    waited.start();
    while (calls.size() < count && waited.elapsed() < 60'000) {
        bool answered = false;
        page.runJavaScript(QStringLiteral("JSON.stringify(typeof calls === 'undefined' ? [] : calls)"),
                           [&](const QVariant& result) {
                               calls.clear();
                               for (const auto& call : QJsonDocument::fromJson(result.toString().toUtf8()).array())
                                   calls.push_back(call.toString().toStdString());
                               answered = true;
                           });
        while (!answered && waited.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return calls;
}

#endif

// Qt WebEngine ends the whole program when it starts as root with its
// sandbox on: as root, unless the sandbox is turned off, no page is made
// and the map shows its fallback text.
TEST(WebEngineMap, AsRootWithTheEnginesSandboxOnTheMapIsTheFallback)
{
#ifndef TSV_WEB_MAP
    GTEST_SKIP() << "this build has no Qt WebEngine map (TSV_WEB_MAP is off)";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root meets the engine's refusal";
    test_support::scoped_env env;
    env.set("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
    env.set("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    int argc = 1;
    char name[] = "tests_map_gl";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ui::map_module maps({TSV_MAP_MODULE});
    te::map_service service;
    service.script_address = "https://maps.example.org/maps/api/js";
    service.key = "key";
    ui::control_host host;
    EXPECT_FALSE(ui::make_map_page(&maps, host, service));
#endif
}

#ifdef TSV_WEB_MAP
// What the web engine needs before the application is made: its sandbox
// off where the tests run as root (Chromium refuses to start it there;
// only these tests turn it off) and shared OpenGL contexts.
struct engine_settings {
    engine_settings()
    {
        if (::geteuid() == 0)
            setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
};

// The application of a test that shows a map page.
struct engine_application : engine_settings {
    int argc = 1;
    char name[13] = "tests_map_gl";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};
#endif

TEST(WebEngineMap, ThePageLoadsTheLibraryAndRunsTheControlsScriptsOnce)
{
#ifndef TSV_WEB_MAP
    GTEST_SKIP() << "this build has no Qt WebEngine map (TSV_WEB_MAP is off)";
#else
    const engine_application app;
    // The program's places first: none of them holds the module here.
    std::vector<std::string> paths = ui::map_module_paths("/nonexistent");
    paths.push_back(TSV_MAP_MODULE);
    ui::map_module maps(paths);

    fake_maps_server server;
    te::map_service service;
    service.script_address = server.script_address();
    service.key = "k&y";
    ui::control_host host;
    host.resize(500, 300);
    auto page = ui::make_map_page(&maps, host, service);
    ASSERT_TRUE(page);
    const QPointer<QWebEngineView> view = qobject_cast<QWebEngineView*>(page->window());
    ASSERT_TRUE(view);
    auto map = std::make_shared<ui::map_control>(std::move(page), 50.5, 14.25);
    ASSERT_TRUE(map->available());
    host.show_controls({map}, 500);
    host.show();

    map->show_place("web-praha");
    map->show_place("web-praha");
    map->show_location(48.5, -3.25);
    map->show_location(48.5, -3.25);
    const std::vector<std::string> expected{
        "library key=k%26y&v=3&callback=initMap&sensor=false&libraries=places",
        "map map at 51.50051,-0.12883 zoom 8",
        "details web-praha",
        "marker 50.08,14.42",
        "centre 50.08,14.42",
        "fit praha",
        "marker removed",
        "marker 48.5,-3.25",
        "centre 48.5,-3.25",
    };
    EXPECT_EQ(recorded_calls(*view->page(), expected.size()), expected)
        << "each place once, in order, after the map was made";
    const std::vector<std::string> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], "GET /maps/api/js?key=k%26y&v=3&callback=initMap&sensor=false&libraries=places HTTP/1.1");
    host.set_controls({});
    EXPECT_TRUE(view.isNull()) << "the dialog's end deletes the page";
#endif
}

// The map starts at the user's approximate place that the page is given
// with its library, not at the page's own starting point; a place
// outside the globe leaves the page's own.
TEST(WebEngineMap, TheMapStartsAtTheUsersApproximatePlace)
{
#ifndef TSV_WEB_MAP
    GTEST_SKIP() << "this build has no Qt WebEngine map (TSV_WEB_MAP is off)";
#else
    const engine_application app;
    ui::map_module maps({TSV_MAP_MODULE});
    fake_maps_server server;
    const struct {
        double latitude, longitude;
        const char* made;
    } cases[] = {
        {45.76, 4.84, "map map at 45.76,4.84 zoom 8"},
        {180, 180, "map map at 51.50051,-0.12883 zoom 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        te::map_service service;
        service.script_address = server.script_address();
        service.key = "k";
        service.start_latitude = c.latitude;
        service.start_longitude = c.longitude;
        ui::control_host host;
        host.resize(500, 300);
        auto page = ui::make_map_page(&maps, host, service);
        ASSERT_TRUE(page);
        const QPointer<QWebEngineView> view = qobject_cast<QWebEngineView*>(page->window());
        ASSERT_TRUE(view);
        auto map = std::make_shared<ui::map_control>(std::move(page), c.latitude, c.longitude);
        host.show_controls({map}, 500);
        host.show();
        const std::vector<std::string> calls = recorded_calls(*view->page(), 2);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1], c.made);
        host.set_controls({});
    }
#endif
}

}  // namespace web_engine_map_test
