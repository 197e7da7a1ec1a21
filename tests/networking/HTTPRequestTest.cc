#include "networking/HTTPRequest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace instala {
namespace {

struct URLCase {
  std::string url;
  bool valid;
};

void PrintTo(const URLCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class URLText : public ::testing::TestWithParam<URLCase> {};

TEST_P(URLText, IsAcceptedOnlyAsAnAbsoluteHttpURL) {
  auto problem = urlProblem(GetParam().url);
  EXPECT_EQ(!problem.has_value(), GetParam().valid) << (problem ? *problem : "accepted");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, URLText,
    ::testing::Values(URLCase{"http://127.0.0.1:8080/api/login", true},
                      URLCase{"https://example.mx/a?b=c&d=%20#f", true}, URLCase{"HTTPS://example.mx", true},
                      URLCase{"http://[::1]:80/x", true}, URLCase{"", false}, URLCase{"not a url", false},
                      URLCase{"example.mx/login", false}, URLCase{"/login", false}, URLCase{"http://", false},
                      URLCase{"ftp://example.mx/f", false}, URLCase{"file:///etc/passwd", false},
                      URLCase{"mailto:a@b.mx", false}, URLCase{"http://example.mx/a b", false},
                      URLCase{"http://example.mx/%zz", false}, URLCase{"http://example.mx/50%", false},
                      URLCase{"http://example.mx/{searchText}", false},
                      URLCase{"http://example.mx/b\xC3\xBAsqueda", false},
                      URLCase{"http://example.mx/a\r\nHost: x", false},
                      // The address part: host, IPv6 literal, port, user.
                      URLCase{"http://ana:clave@example.mx:65535/x", true}, URLCase{"http://example.mx:/x", true},
                      URLCase{"http://example.mx?q=1", true}, URLCase{"http:/example.mx", false},
                      URLCase{"http:example.mx", false}, URLCase{"http://:80/x", false},
                      URLCase{"http://ana@/x", false}, URLCase{"http://example.mx:65536/x", false},
                      URLCase{"http://example.mx:8o/x", false}, URLCase{"http://example.mx:1:2/x", false},
                      URLCase{"http://[::1/x", false}, URLCase{"http://[]/x", false},
                      URLCase{"http://[::1]x/", false}, URLCase{"http://[g::1]/", false},
                      URLCase{"1http://example.mx", false}, URLCase{"://example.mx", false}));

HTTPRequest built(const std::string& url, HTTPMethod method, const std::optional<HTTPHeaders>& headers,
                  const std::optional<Parameters>& parameters) {
  auto result = HTTPRequest::make(url, method, headers, parameters);
  if (auto* error = std::get_if<RequestError>(&result)) ADD_FAILURE() << *error;
  return std::get<HTTPRequest>(std::move(result));
}

std::string bodyText(const HTTPRequest& request) {
  auto text = request.body->readAll();
  EXPECT_TRUE(std::holds_alternative<std::string>(text));
  return std::get<std::string>(text);
}

TEST(HTTPRequestMake, ParametersBecomeOneCompactJSONObject) {
  const auto request = built("http://h/login", HTTPMethod::POST, std::nullopt,
                             Parameters{{"email", "ana@ejemplo.mx"}, {"password", "con \"comillas\" y ñ"}});
  ASSERT_TRUE(request.body);
  EXPECT_EQ(bodyText(request), "{\"email\":\"ana@ejemplo.mx\",\"password\":\"con \\\"comillas\\\" y ñ\"}");
  EXPECT_EQ(request.headers, (HTTPHeaders{{"Content-Type", "application/json"}}));
}

TEST(HTTPRequestMake, CallersContentTypeIsKept) {
  const auto request =
      built("http://h/login", HTTPMethod::POST, HTTPHeaders{{"content-type", "text/plain"}}, Parameters{{"a", "b"}});
  ASSERT_EQ(request.headers.size(), 1u);
  EXPECT_EQ(request.headers.begin()->first, "content-type");
  EXPECT_EQ(request.headers.begin()->second, "text/plain");
}

TEST(HTTPRequestMake, NoParametersNoBodyNoContentType) {
  const auto request =
      built("http://h/tickets", HTTPMethod::GET, HTTPHeaders{{"Authorization", "Bearer t"}}, std::nullopt);
  EXPECT_FALSE(request.body);
  EXPECT_EQ(request.headers, (HTTPHeaders{{"Authorization", "Bearer t"}}));
}

struct RefusedCase {
  std::string name;
  std::string url;
  HTTPMethod method;
  std::optional<HTTPHeaders> headers;
  std::optional<Parameters> parameters;
  RequestError::Kind kind;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class HTTPRequestRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HTTPRequestRefused, BeforeAnythingIsSent) {
  const auto& c = GetParam();
  auto result = HTTPRequest::make(c.url, c.method, c.headers, c.parameters);
  ASSERT_TRUE(std::holds_alternative<RequestError>(result));
  EXPECT_EQ(std::get<RequestError>(result).kind, c.kind) << std::get<RequestError>(result);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HTTPRequestRefused,
    ::testing::Values(RefusedCase{"InvalidURL", "http://h/a b", HTTPMethod::GET, std::nullopt, std::nullopt,
                                  RequestError::Kind::invalidURL},
                      RefusedCase{"LineBreakInValue", "http://h/", HTTPMethod::GET,
                                  HTTPHeaders{{"Authorization", "Bearer x\r\nX-Evil: 1"}}, std::nullopt,
                                  RequestError::Kind::invalidRequest},
                      RefusedCase{"NewlineInValue", "http://h/", HTTPMethod::GET,
                                  HTTPHeaders{{"Authorization", "a\nb"}}, std::nullopt,
                                  RequestError::Kind::invalidRequest},
                      RefusedCase{"BadName", "http://h/", HTTPMethod::GET, HTTPHeaders{{"Bad Name", "x"}}, std::nullopt,
                                  RequestError::Kind::invalidRequest},
                      RefusedCase{"EmptyName", "http://h/", HTTPMethod::GET, HTTPHeaders{{"", "x"}}, std::nullopt,
                                  RequestError::Kind::invalidRequest},
                      RefusedCase{"ParametersNotAnObject", "http://h/", HTTPMethod::POST, std::nullopt,
                                  Parameters::array({1, 2}), RequestError::Kind::invalidRequest},
                      RefusedCase{"InvalidUTF8Parameter", "http://h/", HTTPMethod::POST, std::nullopt,
                                  Parameters{{"password", std::string("\xff\xfe")}},
                                  RequestError::Kind::invalidRequest},
                      RefusedCase{"HeadWithParameters", "http://h/", HTTPMethod::HEAD, std::nullopt,
                                  Parameters{{"a", "b"}}, RequestError::Kind::invalidRequest}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace instala
