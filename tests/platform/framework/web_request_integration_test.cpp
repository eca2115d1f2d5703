// The web request manager against a real threading HTTP server on 127.0.0.1,
// plain and TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/framework/event_component.hpp"
#include "platform/framework/web_request_component.hpp"
#include "tests/platform/framework/network_support.hpp"
#include "tests/platform/framework/web_server_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using framework::WebRequestComponent;
using framework::WWWForm;
using framework_test::StepUntil;

// Byte i is i * 7 modulo 251, so byte 36 is 252 % 251 = 1. The sequence repeats every 251 bytes,
// not at a power of two, so a block lost or moved inside a large body breaks the comparison. It
// has to match what the server sends for "/big".
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7) % 251);
  }
  return bytes;
}

// Each test gets a framework root of its own, so serial ids, settings and logged events don't leak
// between tests. The manager is reached by reference and lives as long as root_.
class WebRequestTest : public testing::Test {
 protected:
  // Plain http is switched on here because most tests talk to the plain server; a test that needs
  // the refusal turns it off with Configure.
  WebRequestTest()
      : requests_(*root_.Root().GetComponent<WebRequestComponent>()),
        log_(*root_.Root().GetComponent<framework::EventComponent>()) {
    framework::WebTransferSettings settings;
    settings.allow_plain_http = true;
    settings.timeout_seconds = 5;
    requests_.SetSettings(settings);
  }

  // Steps frames until the request ended; its final entry.
  framework_test::WebEventLog::Entry Finish(int serial_id) {
    // An expectation rather than an assertion, since a function returning a value can't use
    // ASSERT. A request that doesn't end in time is reported here and then falls through to the
    // "none" entry below.
    EXPECT_TRUE(StepUntil(root_.World(), [&] { return log_.Ended(serial_id); })) << "request " << serial_id;
    const auto* success = log_.Last("success", serial_id);
    const auto* failure = log_.Last("failure", serial_id);
    if (success != nullptr || failure != nullptr) {
      // The entry is copied out. Last points into the log's vector, which may reallocate when
      // later events arrive, while callers keep the result across further requests.
      return success != nullptr ? *success : *failure;
    }
    // The kind "none" equals neither "success" nor "failure", so the caller's own check fails too
    // and no null pointer is followed.
    framework_test::WebEventLog::Entry none;
    none.kind = "none";
    return none;
  }

  // Starts from fresh settings each time, so nothing carries over from the call before:
  // Configure(true, 0.5) followed by Configure(false) is back at a timeout of 5 seconds and no CA
  // file.
  void Configure(bool allow_plain, double timeout = 5, std::filesystem::path ca = {}) {
    framework::WebTransferSettings settings;
    settings.allow_plain_http = allow_plain;
    settings.timeout_seconds = timeout;
    settings.ca_file = std::move(ca);
    requests_.SetSettings(settings);
  }

  // Declared first because the two members below are initialised from it. Destruction runs the
  // other way, so log_ unsubscribes while the event component still exists.
  test_support::FrameworkRoot root_;
  WebRequestComponent& requests_;
  framework_test::WebEventLog log_;
};

TEST_F(WebRequestTest, AGetStartsThenSucceedsWithTheWholeBodyAndItsUserData) {
  framework_test::WebTestServer server;
  const int id = requests_.AddWebRequest(server.Url("/big?size=300000"), std::any(std::string("mine")));
  const auto& end = Finish(id);
  ASSERT_EQ(end.kind, "success") << end.text;
  EXPECT_EQ(end.text, Pattern(300000));
  EXPECT_EQ(std::any_cast<std::string>(end.user_data), "mine");
  // Exactly one start and one success: a body of 300000 bytes must not raise further events while
  // it arrives in pieces.
  ASSERT_EQ(log_.Entries().size(), 2u);
  EXPECT_EQ(log_.Entries()[0].kind, "start");
  EXPECT_EQ(log_.Entries()[0].serial_id, id);
  EXPECT_EQ(std::any_cast<std::string>(log_.Entries()[0].user_data), "mine");
}

TEST_F(WebRequestTest, SerialIdsRiseAndEachEventNamesItsOwnRequest) {
  framework_test::WebTestServer server;
  const int first = requests_.AddWebRequest(server.Url("/big?size=10"), std::any(1));
  const int second = requests_.AddWebRequest(server.Url("/status/404"), std::any(2));
  EXPECT_EQ(second, first + 1);
  // Waiting for the first request may carry the second to its end as well. That does no harm,
  // since the log keeps its entries and the next Finish finds them there.
  EXPECT_EQ(Finish(first).kind, "success");
  EXPECT_EQ(Finish(second).kind, "failure");
  EXPECT_EQ(std::any_cast<int>(log_.Last("failure", second)->user_data), 2);
}

TEST_F(WebRequestTest, TheServerSeesAGetWithoutBodyAndAFormPostAsUrlEncoded) {
  framework_test::WebTestServer server;
  const auto get = nlohmann::json::parse(Finish(requests_.AddWebRequest(server.Url("/echo"))).text);
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(get["body"], "");
  WWWForm form;
  form.AddField("a", "1");
  const auto post = nlohmann::json::parse(Finish(requests_.AddWebRequest(server.Url("/echo"), form)).text);
  EXPECT_EQ(post["method"], "POST");
  EXPECT_EQ(post["contentType"], "application/x-www-form-urlencoded");
  EXPECT_EQ(post["body"], "a=1");
  // Five bytes that are not valid UTF-8, because 0xFF can't occur in it. The server reads 0xFF as
  // U+00FF, which the JSON reply carries as the two bytes C3 BF.
  const std::string bytes = "raw\x01\xff";
  const auto raw = nlohmann::json::parse(
      Finish(requests_.AddWebRequest(
                 server.Url("/echo"),
                 base::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
          .text);
  EXPECT_EQ(raw["body"], "raw\x01\xc3\xbf");  // latin-1 of the bytes, as the server reads them
}

TEST_F(WebRequestTest, FormFieldsArriveInOrderAndDecodeToTheirValues) {
  framework_test::WebTestServer server;
  // The value a caller escaped first (as the boot chain does) is encoded once
  // more, so the server's form decoding gives the escaped text back.
  const std::vector<std::pair<std::string, std::string>> fields{{"DeviceId", "abc-123_X.y*z"},
                                                                {"space and plus", "a b+c"},
                                                                {"reserved", "&=?/#%~"},
                                                                {"utf8", "汉字 é"},
                                                                {"empty", ""},
                                                                {"escaped", "%E6%B1%89%20x~"},
                                                                {"DeviceId", "again"}};
  // The list has "DeviceId" twice, first and last. A form that kept its fields in a map would
  // merge or reorder them and fail both comparisons below.
  WWWForm form;
  for (const auto& [name, value] : fields) {
    form.AddField(name, value);
  }
  const auto reply = nlohmann::json::parse(Finish(requests_.AddWebRequest(server.Url("/form"), form)).text);
  std::vector<std::pair<std::string, std::string>> decoded;
  for (const auto& field : reply["fields"]) {
    decoded.emplace_back(field[0], field[1]);
  }
  EXPECT_EQ(decoded, fields);
  // The raw body pins the encoding itself, which decoding alone would not: a space becomes "+", a
  // plus "%2B", "~" becomes "%7E", while "-", "_", "." and "*" stay as they are. UTF-8 text is
  // escaped byte by byte, and "%E6" turns into "%25E6".
  EXPECT_EQ(reply["raw"],
            "DeviceId=abc-123_X.y*z&space+and+plus=a+b%2Bc&reserved=%26%3D%3F%2F%23%25%7E"
            "&utf8=%E6%B1%89%E5%AD%97+%C3%A9&empty=&escaped=%25E6%25B1%2589%2520x%7E&DeviceId=again");
}

TEST_F(WebRequestTest, AnAnswerOutside2xxIsAFailureNamingTheStatusAndNeverABody) {
  framework_test::WebTestServer server;
  // 304 is in the list although it is no error status: the rule is the 2xx range, not "below 400".
  for (const int status : {404, 500, 403, 304}) {
    const auto& end = Finish(requests_.AddWebRequest(server.Url("/status/" + std::to_string(status))));
    EXPECT_EQ(end.kind, "failure") << status;
    EXPECT_NE(end.text.find("HTTP status " + std::to_string(status)), std::string::npos) << end.text;
  }
  // 201 shows that success covers more than 200.
  EXPECT_EQ(Finish(requests_.AddWebRequest(server.Url("/status/201"))).kind, "success");
}

TEST_F(WebRequestTest, AServerThatNeverAnswersTimesOut) {
  framework_test::WebTestServer server;
  // Half a second replaces the fixture's 5 seconds, which keeps the test short and gives the bound
  // at its end a meaning.
  Configure(true, 0.5);
  const auto started = std::chrono::steady_clock::now();
  const auto& end = Finish(requests_.AddWebRequest(server.Url("/stall")));
  EXPECT_EQ(end.kind, "failure");
  EXPECT_NE(end.text.find("timed out"), std::string::npos) << end.text;
  // The bound lies under the fixture's 5 seconds, so a request that ignored the new timeout and
  // waited for the old one would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST_F(WebRequestTest, PlainHttpIsRefusedUnlessAllowedAndWarnedAboutAtEachUse) {
  framework_test::WebTestServer server;
  // The capture must exist before the requests run, as it is what the warnings are counted from.
  test_support::LogCapture capture;
  Configure(false);
  const auto& refused = Finish(requests_.AddWebRequest(server.Url("/echo")));
  EXPECT_EQ(refused.kind, "failure");
  EXPECT_NE(refused.text.find("plain http is not allowed"), std::string::npos) << refused.text;
  // The refusal comes before the transfer begins, so listeners get a failure without a start event
  // ahead of it.
  EXPECT_EQ(log_.Last("start", refused.serial_id), nullptr);
  Configure(true);
  EXPECT_EQ(Finish(requests_.AddWebRequest(server.Url("/echo"))).kind, "success");
  EXPECT_EQ(Finish(requests_.AddWebRequest(server.Url("/echo"))).kind, "success");
  // Two allowed requests must give two warnings. One would mean that the warning is given once and
  // then suppressed; three would mean that the refused request was counted as a use.
  std::size_t warnings = 0;
  for (const auto& record : capture.Records()) {
    warnings +=
        record.level == framework::LogLevel::Warning && record.message.starts_with("plain http") ? 1 : 0;
  }
  EXPECT_EQ(warnings, 2u);
}

TEST_F(WebRequestTest, SchemesOtherThanHttpAndHttpsAreRefused) {
  // "HTTPX" catches a check that only compares the first four letters, and "no scheme" has no
  // colon to split at. The other three are well-formed URIs with a scheme that is not accepted.
  for (const std::string uri : {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/",
                                "no scheme", "HTTPX://127.0.0.1/"}) {
    const auto& end = Finish(requests_.AddWebRequest(uri));
    EXPECT_EQ(end.kind, "failure") << uri;
    EXPECT_NE(end.text.find("only http and https"), std::string::npos) << end.text;
  }
}

TEST_F(WebRequestTest, ARedirectIsFollowedExceptFromHttpsDownToHttp) {
  framework_test::TestCertificate certificate;
  framework_test::WebTestServer plain;
  framework_test::WebTestServer secure(certificate);
  // The server's own certificate is accepted as a CA, so the https hops pass verification and a
  // failure below can only come from the redirect rule that its text must name.
  Configure(true, 5, certificate.Cert());
  struct Case {
    std::string from;
    std::string to;
    bool followed;
    std::string refusal;  // part of the failure's text
  };
  // In the last case the first hop goes up to https and the second back down to http. A check that
  // looked only at the scheme of the first address would let it pass.
  const std::vector<Case> cases{
      {plain.Url(""), plain.Url("/echo"), true, ""},
      {plain.Url(""), secure.Url("/echo"), true, ""},
      {secure.Url(""), secure.Url("/echo"), true, ""},
      {secure.Url(""), plain.Url("/echo"), false, "a redirect from https down to plain http was refused"},
      // Down to http from an https hop that a plain start led to.
      {plain.Url(""), secure.Url("/redirect?to=") + plain.Url("/echo"), false,
       "a redirect from https down to plain http was refused"},
  };
  for (const auto& c : cases) {
    const auto& end = Finish(requests_.AddWebRequest(c.from + "/redirect?to=" + c.to));
    EXPECT_EQ(end.kind, c.followed ? "success" : "failure") << c.from << " -> " << c.to << ": " << end.text;
    if (c.followed) {
      // The JSON with a method comes from "/echo", so this shows that the target was reached and
      // that the success is not the redirect answer itself.
      EXPECT_EQ(nlohmann::json::parse(end.text)["method"], "GET");
    } else {
      EXPECT_NE(end.text.find(c.refusal), std::string::npos) << end.text;
    }
  }
}

TEST_F(WebRequestTest, ACertificateOutsideTheTrustedStoresIsRefusedAndTheCaFileAddsOne) {
  framework_test::TestCertificate certificate;
  framework_test::WebTestServer secure(certificate);
  framework_test::TestCertificate other;
  // The empty path leaves the CA file unset. The other certificate is made the same way but with a
  // separate run, so it shows that having some CA file is not enough: it has to be the matching
  // one.
  for (const auto& ca : {std::filesystem::path(), other.Cert()}) {
    Configure(false, 5, ca);
    const auto& refused = Finish(requests_.AddWebRequest(secure.Url("/echo")));
    EXPECT_EQ(refused.kind, "failure") << ca;
    EXPECT_NE(refused.text.find("certificate"), std::string::npos) << refused.text;
  }
  Configure(false, 5, certificate.Cert());
  EXPECT_EQ(Finish(requests_.AddWebRequest(secure.Url("/echo"))).kind, "success");
}

TEST_F(WebRequestTest, ABodyOverTheLimitFailsAndOneAtTheLimitSucceeds) {
  framework_test::WebTestServer server;
  // The limit is inclusive: 100000 bytes pass and 100001 fail.
  requests_.SetMaxReplyLength(100000);
  EXPECT_EQ(Finish(requests_.AddWebRequest(server.Url("/big?size=100000"))).kind, "success");
  const auto& over = Finish(requests_.AddWebRequest(server.Url("/big?size=100001")));
  EXPECT_EQ(over.kind, "failure");
  EXPECT_NE(over.text.find("limit of 100000 bytes"), std::string::npos) << over.text;
}

TEST_F(WebRequestTest, ABodyCutShortIsAFailure) {
  framework_test::WebTestServer server;
  const auto& end = Finish(requests_.AddWebRequest(server.Url("/big?size=100000&cut=4000")));
  EXPECT_EQ(end.kind, "failure");
  // The server announces 100000 bytes and stops after 4000, which leaves 96000. The bytes that did
  // arrive must not be delivered as a success.
  EXPECT_NE(end.text.find("96000 bytes remaining"), std::string::npos) << end.text;
}

TEST_F(WebRequestTest, AtMostTheParallelTransfersRunAndRemovedRequestsRaiseNothing) {
  framework_test::WebTestServer server;
  framework::WebTransferSettings settings;
  settings.allow_plain_http = true;
  settings.parallel_transfers = 2;
  // These settings replace the fixture's, so plain http has to be allowed again here.
  requests_.SetSettings(settings);
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(requests_.AddWebRequest(server.Url("/big?size=1000")));
  }
  // The last request is removed before any frame has run, so it has not started. The second
  // removal finds nothing and returns false.
  EXPECT_TRUE(requests_.RemoveWebRequest(ids[4]));
  EXPECT_FALSE(requests_.RemoveWebRequest(ids[4]));
  root_.World().Step(0.016f);
  // Four of the five requests are left after the removal. One frame starts as many as the limit of
  // two allows, and the other two keep waiting.
  EXPECT_EQ(requests_.WorkingTaskCount(), 2);
  EXPECT_EQ(requests_.WaitingTaskCount(), 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Finish(ids[i]).kind, "success");
  }
  // Ten more frames after the last request ended give a late event of the removed one time to show
  // up before the log is searched.
  for (int i = 0; i < 10; ++i) {
    root_.World().Step(0.016f);
  }
  for (const auto& entry : log_.Entries()) {
    EXPECT_NE(entry.serial_id, ids[4]);
  }
}

}  // namespace
