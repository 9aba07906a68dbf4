// The version list: picking the version, comparing it, and the request
// itself through libcurl against real servers on the loopback address.
#include "CheckUpdatesCurl.h"
#include "EasyCurl.h"
#include "HeldErrors.h"
#include "LocalServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace cu = CheckUpdates;

namespace {
// The name searched for in the version list, and the path the check appends to its base address;
// the local servers see this path in each request.
const wxString App = "Pointry-Sync";
const std::string ListPath = "/soft/versions.txt";
} // namespace

TEST(CheckUpdatesParse, VersionAfterFirstOccurrenceOfTheName)
{
    struct Case
    {
        const char* list;
        bool found;
        const char* version;
    };
    // As the expectations show, the first line whose text before its first comma contains the name
    // wins. Its value is the rest of the line with blanks, CR and surrounding quotes removed, and
    // an empty value counts as not found.
    const Case cases[] = {
        {"Other,1.0\nPointry-Sync,2.4\n", true, "2.4"},
        {"Pointry-Sync,2.4\nPointry-Sync,9.9\n", true, "2.4"},        // first occurrence wins
        {"pointry-sync,9.9\nPointry-Sync,2.4\n", true, "2.4"},        // case-sensitive
        {"POINTRY-SYNC,2.4\n", false, ""},                            // no exact name
        {"Pointry-Sync,\"2.4\"\n", true, "2.4"},                      // quotes removed
        {"Pointry-Sync, 2.4 \t\r\nOther,1.0\r\n", true, "2.4"},       // blanks, CR LF
        {"Pointry-Sync,2.4", true, "2.4"},                            // no line end
        {"Pointry-Sync,2.4 beta\n", true, "2.4 beta"},                // rest of the line kept
        {"Pointry-Sync,2.4,extra\n", true, "2.4,extra"},              // second comma kept
        {"Pointry-Sync,\"2,4\"\n", true, "2,4"},                      // comma inside quotes
        {"Pointry-SyncPro,3.0\nPointry-Sync,2.4\n", true, "3.0"},     // longer name first
        {"Get Pointry-Sync here,2.4\n", true, "2.4"},                 // up to the first comma
        {"Other,1.0\nPointry-Sync", false, ""},                       // name last, no comma
        {"Pointry-Sync, ,\t\r\n", false, ""},                         // only blanks and commas
        {"Other,1.0\n", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        wxString version = "old";
        EXPECT_EQ(cu::VersionFromList(c.list, App, version), c.found) << c.list;
        // version starts as "old", so the empty expectations also show that it is cleared when
        // nothing is found.
        EXPECT_EQ(version, c.version) << c.list;
    }
}

TEST(CheckUpdatesParse, OnlyFiniteDecimalNumbers)
{
    struct Case
    {
        const char* text;
        bool number;
        double value;
    };
    // Accepted: an optional sign, decimal digits with at most one point, and an optional exponent.
    // Rejected: trailing text, commas, nan and infinity, hex, overflow such as 1e999, and a lone
    // sign or point.
    const Case cases[] = {
        {"2.3", true, 2.3},      {"2.30", true, 2.3},   {"10", true, 10},
        {"+2.4", true, 2.4},     {"-1", true, -1},      {".5", true, 0.5},
        {"2.", true, 2},         {"2.4e0", true, 2.4},  {"24E-1", true, 2.4},
        {"2.4 beta", false, 0},  {"abc", false, 0},     {"2,4", false, 0},
        {"nan", false, 0},       {"NaN", false, 0},     {"inf", false, 0},
        {"-infinity", false, 0}, {"0x2.8p0", false, 0}, {"0x10", false, 0},
        {"1e999", false, 0},     {"1e", false, 0},      {".", false, 0},
        {"", false, 0},          {"2.4.1", false, 0},   {"+", false, 0},
    };
    for (const Case& c : cases) {
        double value = -12345;
        EXPECT_EQ(cu::ParseVersionNumber(c.text, value), c.number) << c.text;
        if (c.number)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -12345) << c.text; // left alone
    }
}

TEST(CheckUpdatesParse, ComparisonWithTheOwnVersion)
{
    using V = cu::Verdict;
    struct Case
    {
        const char* published;
        const char* own;
        V verdict;
    };
    // Versions compare as single decimal numbers, not dotted parts: 2.10 reads as 2.1, below 2.3,
    // so it is up to date, and 2.9 against 2.10 is newer. Equal texts are UpToDate without
    // parsing; otherwise, if either side fails to parse, the verdict is NotANumber.
    const Case cases[] = {
        {"2.3", "2.3", V::UpToDate},        {"2.30", "2.3", V::UpToDate},
        {"2.10", "2.3", V::UpToDate},       {"2.2", "2.3", V::UpToDate},
        {"2.4", "2.3", V::NewerAvailable},  {"10", "2.3", V::NewerAvailable},
        {"2.9", "2.10", V::NewerAvailable}, {"2.4 beta", "2.3", V::NotANumber},
        {"abc", "2.3", V::NotANumber},      {"nan", "2.3", V::NotANumber},
        {"inf", "2.3", V::NotANumber},      {"0x10", "2.3", V::NotANumber},
        {"2,4", "2.3", V::NotANumber},      {"2.4", "x", V::NotANumber},
        {"x", "x", V::UpToDate}, // equal texts need no number
    };
    for (const Case& c : cases)
        EXPECT_EQ(cu::CompareVersions(c.published, c.own), c.verdict)
            << c.published << " vs " << c.own;
}

TEST(CheckUpdatesParse, ListAddressFromTheBuildOrTheOverride)
{
    {
        // An empty override falls back to the built-in https address of the build's host.
        ScopedEnv unset(cu::BaseUrlVariable, "");
        EXPECT_EQ(cu::VersionListUrl(), wxString("https://") + POINTRY_MAKER_HOST +
                                             "/soft/versions.txt");
    }
    ScopedEnv set(cu::BaseUrlVariable, "http://127.0.0.1:1234/");
    // The trailing slash of the override is not doubled before the path.
    EXPECT_EQ(cu::VersionListUrl(), "http://127.0.0.1:1234/soft/versions.txt");
}

namespace {
class CheckUpdatesNet : public ::testing::Test
{
protected:
    // Time-outs long enough for a busy machine; the tests of time-outs shorten them.
    ScopedNoProxy noProxy;
    // The arguments are the connect and total limits in milliseconds, as their use in the time-out
    // tests shows; the helpers are scoped, so each test's changes end with the fixture.
    ScopedCurlLimits limits{10000, 20000};

    // GetVersion against base; the log records it made.
    bool Check(const wxString& base, wxString& version, std::vector<wxString>& errors)
    {
        // The override lasts only for this call, and only the Error records made during it are
        // returned.
        ScopedEnv env(cu::BaseUrlVariable, base.utf8_str());
        ScopedLogRecorder log;
        const bool found = cu::GetVersion(App, version);
        errors = log.Errors();
        return found;
    }

    // The two error records of a failed request.
    static std::vector<wxString> NetworkErrors(CURLcode code, const wxString& base)
    {
        // A failed request logs two errors: libcurl's text for the code, then a message with the
        // full list address.
        return {curl_easy_strerror(code), "Network Error!\n\nURL:\n" + base + ListPath};
    }
};

// Builds the canned answer a LocalHttpServer sends; headers are extra raw header lines.
HttpReply Reply(int status, const char* reason, std::string body,
                std::vector<std::string> headers = {})
{
    HttpReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}
} // namespace

TEST_F(CheckUpdatesNet, GoodListOneRequestWithPathAndUserAgent)
{
    LocalHttpServer server(Reply(200, "OK", "Other,1.0\r\nPointry-Sync,2.4\r\n"));
    ASSERT_TRUE(server.IsOk());
    wxString version;
    std::vector<wxString> errors;
    EXPECT_TRUE(Check(server.BaseUrl(), version, errors));
    EXPECT_EQ(version, "2.4");
    EXPECT_TRUE(errors.empty());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, ListPath);
    // Exactly one GET, to the list path, with the fixed user agent; the list also checks that CR
    // LF line ends parse.
    EXPECT_EQ(requests[0].userAgent, "Mozilla/5.0");
}

TEST_F(CheckUpdatesNet, StatusCodesAreNotErrorsAndRedirectsAreNotFollowed)
{
    struct Case
    {
        HttpReply reply;
        bool found;
        const char* version;
    };
    // A status other than 200 logs nothing and is not itself a failure, since only the body
    // decides. No redirect is followed, so each case makes exactly one request.
    const Case cases[] = {
        {Reply(404, "Not Found", "<html>Not Found</html>\n"), false, ""},
        // A redirect to another list on the same server: following it would
        // make a second request and find a version.
        {Reply(301, "Moved Permanently", "<html>Moved</html>\n",
               {"Location: /soft/moved.txt"}),
         false, ""},
        {Reply(302, "Found", "", {"Location: /soft/moved.txt"}), false, ""},
        // The body of any answer is read, as of an error page that names the program.
        {Reply(404, "Not Found", "Pointry-Sync,2.5\n"), true, "2.5"},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.reply);
        ASSERT_TRUE(server.IsOk());
        wxString version;
        std::vector<wxString> errors;
        EXPECT_EQ(Check(server.BaseUrl(), version, errors), c.found) << c.reply.status;
        EXPECT_EQ(version, c.version);
        EXPECT_TRUE(errors.empty()) << c.reply.status;
        EXPECT_EQ(server.Requests().size(), 1u) << c.reply.status;
    }
}

TEST_F(CheckUpdatesNet, StalledServerEndsByTheTotalTimeOut)
{
    HttpReply stall;
    stall.stall = true;
    LocalHttpServer server(stall);
    ASSERT_TRUE(server.IsOk());
    // The server takes the request and never answers, so the connection completes and only the 800
    // ms total limit can end the transfer.
    ScopedCurlLimits shortLimits(5000, 800);
    wxString version;
    std::vector<wxString> errors;
    EXPECT_FALSE(Check(server.BaseUrl(), version, errors));
    EXPECT_EQ(errors, NetworkErrors(CURLE_OPERATION_TIMEDOUT, server.BaseUrl()));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(CheckUpdatesNet, ConnectionThatNeverCompletesEndsByTheConnectTimeOut)
{
    StuckListener stuck;
    ASSERT_TRUE(stuck.IsOk());
    // The total time-out is far away: only the connect time-out can end it soon.
    ScopedCurlLimits shortLimits(500, 60000);
    const auto start = std::chrono::steady_clock::now();
    EasyCurl curl("Mozilla/5.0");
    wxString response;
    EXPECT_EQ(curl.Get(stuck.BaseUrl() + ListPath, response), CURLE_OPERATION_TIMEDOUT);
    // Ending well before the 60 s total limit shows that the 500 ms connect limit ended the
    // attempt.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(CheckUpdatesNet, AnswerAboveTheLimitIsRefused)
{
    const std::string head = "Pointry-Sync,9.9\n";
    struct Case
    {
        size_t size;
        int code;
    };
    const Case cases[] = {
        {EasyCurl::MaxResponseBytes, CURLE_OK},
        {EasyCurl::MaxResponseBytes + 1, CURLE_WRITE_ERROR},
        {4 * EasyCurl::MaxResponseBytes, CURLE_WRITE_ERROR},
    };
    for (const Case& c : cases) {
        // The bodies are exactly MaxResponseBytes, one byte more, and four times as much, each
        // made of the name line padded with 'x' to that size.
        LocalHttpServer server(Reply(200, "OK", head + std::string(c.size - head.size(), 'x')));
        ASSERT_TRUE(server.IsOk());
        EasyCurl curl("Mozilla/5.0");
        wxString response = "old";
        EXPECT_EQ(curl.Get(server.BaseUrl() + ListPath, response), c.code) << c.size;
        // A refused answer empties response rather than leaving "old" or a cut-off part.
        EXPECT_EQ(response.length(), c.code == CURLE_OK ? c.size : 0u) << c.size;
    }
    LocalHttpServer server(Reply(200, "OK", head + std::string(100000, 'x')));
    wxString version;
    std::vector<wxString> errors;
    // Though the name line comes first, an over-long list is refused whole, not cut, so no version
    // is found and the write error is logged.
    EXPECT_FALSE(Check(server.BaseUrl(), version, errors));
    EXPECT_EQ(errors, NetworkErrors(CURLE_WRITE_ERROR, server.BaseUrl()));
}

TEST_F(CheckUpdatesNet, ClosedPortGivesCurlsErrorText)
{
    const int port = ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    const wxString base = wxString::Format("http://127.0.0.1:%d", port);
    wxString version;
    std::vector<wxString> errors;
    // Nothing listens on the port, so the connection is refused and the logged text is libcurl's
    // own for that code.
    EXPECT_FALSE(Check(base, version, errors));
    EXPECT_EQ(errors, NetworkErrors(CURLE_COULDNT_CONNECT, base));
}

TEST_F(CheckUpdatesNet, SelfSignedCertificateIsRefused)
{
    TempDir dir;
    LocalTlsServer server(dir.path());
    ASSERT_TRUE(server.IsOk()) << server.Output();
    wxString version;
    std::vector<wxString> errors;
    // The TLS server's certificate is self-signed; verification stays on, so the check fails with
    // no version.
    EXPECT_FALSE(Check(server.BaseUrl(), version, errors));
    // The certificate names 127.0.0.1: only the unknown issuer is wrong.
    EXPECT_EQ(errors, NetworkErrors(CURLE_PEER_FAILED_VERIFICATION, server.BaseUrl()));
}

TEST_F(CheckUpdatesNet, AnswerDecodedOnceAfterTheTransfer)
{
    struct Case
    {
        std::string body;
        size_t splitAt;
        wxString text;
    };
    const std::string utf8 = "Pointry-Sync,2.4\nCaf\xC3\xA9 \xE2\x82\xAC\n";
    // The answer is collected as raw bytes and decoded once after the transfer, so a split inside
    // a multi-byte sequence does not break it. A three-byte prefix is dropped, the non-UTF-8 body
    // must give the same text as the UTF-8 one, and an empty body replaces the old text with an
    // empty one.
    const Case cases[] = {
        // The euro sign split between two writes of the server.
        {utf8, utf8.find('\xE2') + 1, wxString::FromUTF8(utf8.c_str())},
        {"\xEF\xBB\xBF" + utf8, 3 + utf8.find('\xE2') + 2, wxString::FromUTF8(utf8.c_str())},
        // Not UTF-8: Windows code page 1252.
        {"Pointry-Sync,2.4\nCaf\xE9 \x80\n", 20, wxString::FromUTF8(utf8.c_str())},
        {"", std::string::npos, ""},
    };
    for (const Case& c : cases) {
        HttpReply reply = Reply(200, "OK", c.body);
        reply.splitAt = c.splitAt;
        LocalHttpServer server(reply);
        ASSERT_TRUE(server.IsOk());
        EasyCurl curl("Mozilla/5.0");
        wxString response = "old";
        EXPECT_EQ(curl.Get(server.BaseUrl() + ListPath, response), CURLE_OK);
        EXPECT_EQ(response, c.text) << c.body;
    }
}

// The check holds the errors of its request, to tell them after its answer;
// every other record goes on whole to a target that takes only records (as
// the program's message boxes do), with its level and text.
TEST(CheckUpdatesHeldErrors, OtherRecordsGoOnWithTheirLevel)
{
    // While it lives, HeldErrors keeps Error records to itself. Release returns them joined by a
    // blank line and stops holding, so the later "after" reaches the recorder. Warnings, messages
    // and status lines pass through at once with their level.
    ScopedLogRecorder log;
    wxString held;
    {
        HeldErrors errors;
        wxLogError("first");
        wxLogWarning("a warning");
        wxLogMessage("some information");
        wxLogStatus("a status");
        wxLogError("second");
        held = errors.Release();
        wxLogError("after");
    }
    EXPECT_EQ(held, "first\n\nsecond");
    std::vector<std::pair<wxLogLevel, wxString>> seen;
    for (const ScopedLogRecorder::Entry& e : log.entries())
        seen.emplace_back(e.level, e.text);
    const std::vector<std::pair<wxLogLevel, wxString>> expected = {
        {wxLOG_Warning, "a warning"},
        {wxLOG_Message, "some information"},
        {wxLOG_Status, "a status"},
        {wxLOG_Error, "after"}};
    EXPECT_EQ(seen, expected);
}
