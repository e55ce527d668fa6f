#include "tools/mrctl/SecretPatterns.h"

#include "tests/tools/mrctl/MarkedText.h"
#include "tools/mrctl/SecretNames.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace nimbra::mrctl {
namespace {

using Texts = std::vector<std::string>;

TEST(SecretPatternsTest, AddressesAreFound) {
    EXPECT_EQ(marked("mail to ann.lee+x@example.co.uk."), "mail to <email>.");
    EXPECT_EQ(marked("(björn@exämple.se)"), "(<email>)");
    EXPECT_EQ(marked("id ann%40example.com"), "id <email>");
    EXPECT_EQ(marked("a @ b"), "a @ b");
}

TEST(SecretPatternsTest, AddressesAreFoundHoweverTheirSignIsWritten) {
    for (const std::string text :
         {"ann(at)example.com", "ann [at] example.com", "ann&#64;example.com",
          "ann%2540example.com", "ann\\u0040example.com", "ann\\\\u0040example.com",
          "ann=40example.com", "ann at example dot", "ann@[10.1.2.3]", "\"ann marie\"@example.com",
          "Ann Lee <ann@a.example", "ann\uff20example.com", "a \x1b[1mnn@example.com"}) {
        const std::string found = marked(text + (text.ends_with("dot") ? " com" : ""));
        EXPECT_FALSE(found.contains("ann") || found.contains("Lee") || found.contains("nn"))
            << text << ": " << found;
    }
    EXPECT_EQ(marked("count=40 and =4096"), "count=40 and =4096");
    EXPECT_EQ(marked("looked at it"), "looked at it");
}

TEST(SecretPatternsTest, EverythingBehindTheNameOfASecretGoes) {
    EXPECT_EQ(marked("password=hunter2 x"), "password=<secret>");
    EXPECT_EQ(marked("access_token: abc, count: 5"), "access_token: <secret>");
    EXPECT_EQ(marked(R"({"apiKey": "a\"b c", "n": 1})"), R"({"apiKey": "<secret>)");
    EXPECT_EQ(marked(R"({\"Password\":\"a b\"})"), R"({\"Password\":\"<secret>)");
    EXPECT_EQ(marked("x?token=abc&n=5"), "x?token=<secret>");
    EXPECT_EQ(marked("password: null"), "password: null");
    EXPECT_EQ(marked("token=null user=ann"), "token=null user=<user>");
}

TEST(SecretPatternsTest, AValueThatBeginsWithAPlainWordIsStillASecret) {
    for (const std::string& text :
         Texts{"password: No dogs allowed 99", "password: no-hunter2", "password=yes!we-can",
               "client_secret=no_way_jose", "secret=nil:9f8e", "token: null/Zx81",
               "user: none Bob Miller", "email: none, ask Bob Miller",
               "login with password no hunter", "password: no way: jose",
               "user: com.example, Bob Miller", "username = io.Bob Miller",
               R"({"tokens": [null, "hunter2"]})", R"({"tokens": [null, {"value": "hunter2"}]})",
               "<user>none</user> Bob", "user=none</Bob Miller>"}) {
        const std::string found = marked(text);
        for (const std::string part : {"o dogs", "-hunter2", "yes", "_way", "9f8e", "Zx81", "Bob",
                                       "Miller", "hunter", "jose"}) {
            EXPECT_FALSE(found.contains(part)) << text << ": " << found;
        }
    }
    EXPECT_EQ(marked("user: com.example.notes, Bob Miller"), "user: com.example.notes, <user>");
    EXPECT_EQ(marked("user: com.example.notes. Bob Miller"), "user: com.example.notes. <user>");
}

TEST(SecretPatternsTest, AValueThatIsAPlainWordOrAnIdentifierStays) {
    for (const std::string& text :
         Texts{"token: (null), count: 5", R"({"token": null, "count": 5})", R"({"token": null},)",
               R"({\"token\":null,\"count\":5})", R"({"a": {"tokens": [null]}, "b": 2})",
               "<token>null</token><n>5</n>", "password: None.", "x?token=null&n=5",
               "user=com.example.notes n=5", R"({"user": "com.example.notes", "n": 5})",
               "notification name: com.example.changed.", "name: com.example.AppChanged"}) {
        EXPECT_EQ(marked(text), text);
    }
    EXPECT_EQ(marked("password=no; user=none; token=x"), "password=no; user=none; token=<secret>");
}

TEST(SecretPatternsTest, APlainWordIsSearchedForNowhere) {
    const auto found = findSecrets("email: none, ask Bob Miller", "/");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found.front().searched, 0U);
}

TEST(SecretPatternsTest, NoValueIsLeftInAnyNotationOfItsName) {
    for (const std::string text : {R"({"passwords":["hunter2","b hunter2"]})",
                                   R"({"token":{"value":"hunter2"}})",
                                   R"({\\\"token\\\":\\\"x hunter2\\\"})",
                                   "password=ab\"hunter2",
                                   "password=don'thunter2",
                                   "password=\"\"hunter2",
                                   "password=\u201cx hunter2\u201d",
                                   "password=abc,def=hunter2",
                                   "--password hunter2",
                                   "--token hunter2",
                                   "password hunter2",
                                   "password is hunter2",
                                   "password -> hunter2",
                                   "password%3Dhunter2",
                                   "%22password%22%3A%22hunter2%22",
                                   "<password>hunter2</password>",
                                   "<token>hunter2",
                                   "password\uff1dhunter2",
                                   "<key>password</key><string>hunter2",
                                   R"({"name":"password","value":"hunter2"})",
                                   "password \x1b[0m= \x1b[31mhunter2",
                                   "pass\u200bword=hunter2",
                                   "cookie: a=1; b=hunter2",
                                   "Set-Cookie: sid=hunter2",
                                   "Authorization: Negotiate hunter2",
                                   "Bearer 12|hunter2",
                                   "Proxy-Authorization: NTLM hunter2",
                                   "Digest realm=x, response=\"hunter2\""}) {
        EXPECT_FALSE(marked(text).contains("hunter2")) << text << ": " << marked(text);
    }
}

TEST(SecretPatternsTest, NamesOfSecretsAreKnownInManyFormsAndLanguages) {
    for (const std::string name :
         {"pass",      "pw",         "psw",          "PIN",           "otp",
          "auth",      "X-Auth",     "session",      "sid",           "sig",
          "key",       "creds",      "code",         "hash",          "salt",
          "Passwort",  "Kennwort",   "mot de passe", "motdepasse",    "contrase\u00f1a",
          "clave",     "senha",      "wachtwoord",   "l\u00f6senord", "пароль",
          "密码",      "パスワード", "كلمة المرور",  "userPassword",  "DB_PASSWORD",
          "email",     "phone",      "name",         "nickname",      "user",
          "ownerName", "SSID",       "contacts",     "device",        "account",
          "title",     "filename"}) {
        for (const std::string sign : {"=", ": ", " = ", "\": \"", ":\\\"", " => "}) {
            const std::string text = "x " + name + sign + "hunter2 zz";
            EXPECT_FALSE(marked(text).contains("hunter2")) << text << ": " << marked(text);
            EXPECT_FALSE(marked(text).contains("zz")) << text << ": " << marked(text);
        }
    }
}

TEST(SecretPatternsTest, WhatNamesNoSecretStays) {
    for (const std::string text :
         {"the monkey: 5", "keyboard: de", "log.level = 7", "error code: 17", "the token has gone",
          "the session is over", "identifier: com.example.notes", "primary=true",
          "notification name: com.example.changed", "see http://host.example/"}) {
        EXPECT_EQ(marked(text), text);
    }
}

TEST(SecretPatternsTest, WaysToLogInAreFollowedBySecrets) {
    EXPECT_EQ(marked("Bearer abc.def-1"), "Bearer <secret>");
    EXPECT_EQ(marked("Authorization: Bearer abcdefg"), "Authorization: <secret>");
    EXPECT_EQ(marked("Basic aHVudGVy"), "Basic <secret>");
    EXPECT_EQ(marked("basic settings"), "basic settings");
    EXPECT_EQ(marked("code is 482913."), "code is <secret>.");
}

TEST(SecretPatternsTest, CodesInGroupsAreFound) {
    EXPECT_EQ(marked("code: 482-913"), "code: <secret>");
    EXPECT_EQ(marked("verification code: 482-913 x"), "verification code: <secret>");
    EXPECT_EQ(marked("code: 482 913"), "code: <secret>");
    EXPECT_EQ(marked("code=48 29 13"), "code=<secret>");
    EXPECT_EQ(marked("your code is 482 913."), "your code is <secret>.");
    EXPECT_EQ(marked("your code is 482-913."), "your code is <secret>.");
    for (const std::string& text :
         Texts{"error code: 17, 3 retries", "code: 17 (x)", "code: 482.", "the code is 17 2024",
               "the exit code is 12 34kB", "the code 404 again"}) {
        EXPECT_EQ(marked(text), text);
    }
}

TEST(SecretPatternsTest, TokensAreFound) {
    EXPECT_EQ(marked("key 0123456789abcdef."), "key <secret>.");
    EXPECT_EQ(marked("6f9619ff-8b86-d011-b42d-00c04fc964ff"), "<secret>");
    EXPECT_EQ(marked("got dGhpcyBpcyBhIHNlY3JldA== back"), "got <secret> back");
    for (const std::string token :
         {"C02XK1ZZJGH5", "JBSWY3DPEHPK3PXP", "deadbeefcafe", "fmij-hjtq-eflw-hlbp",
          "xoxb-315220378746-821539584976-yKZBPAdEnqQAiXSPVuLUo", "AKIAQWERTYUIOPASDFGH",
          "glpat-ab-cdefgh_ijklmnopqr", "sk_live_abcdefghijklmnop", "3c:22:fb:9e:01:ab",
          "3C-22-FB-9E-01-AB", "2001:db8:85a3::8a2e:370:7334", "203.0.113.77", "+49 171 5558812",
          "4111 1111 1111 1111", "DE89 3704 0044 0532 0130 00", "356938035643809", "01715558812",
          "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJoYW5zIn0.dBjftJeZ", "qwrtzplkjhgfdsxcvbnm"}) {
        EXPECT_EQ(marked("sent " + token + " off"), "sent <secret> off");
    }
}

TEST(SecretPatternsTest, AddressesOfTheNetworkAreFoundHoweverShort) {
    for (const std::string& address :
         Texts{"2001:db8::1", "fe80::1", "fe80::1%eth0", "2a02:8108::1", "::ffff:10.1.2.3", "::1",
               "2001:db8::", "fdab:cafe::beef", "fe80::abcd:ef", "8.8.8.8:53", "10.1.2.3:8080"}) {
        for (const std::string sign : {"", ".", ": refused", "-", ", 5"}) {
            EXPECT_EQ(marked("peer " + address + sign), "peer <secret>" + sign) << address;
        }
        EXPECT_EQ(marked("(" + address + ")"), "(<secret>)") << address;
    }
    EXPECT_EQ(marked("to [2001:db8::1]:443"), "to [<secret>]:443");
    EXPECT_EQ(marked("net 2001:db8::1/32"), "net <secret>/32");
    for (const std::string& address :
         Texts{"fe80::1", "2a02:8108::1", "10.1.2.9", "10.1.2.10:80", "3c:22:fb:9e:01:ab",
               "3c-22-fb-9e-01-ac", "2001:0db8:85a3:0000:0000:8a2e:0370:7334", "fdab::cafe"}) {
        for (const std::string name : {"peer", "eth0", "mac", "addr"}) {
            EXPECT_EQ(marked(name + ':' + address), name + ":<secret>") << address;
        }
    }
    for (const std::string& text :
         Texts{"a::b", "std::abs", "dead::beef", "ad::Face::add", "in a::b: 12", "14:07:09",
               "::", "at 14:07:09: x", "setEnabled:forDataclass:", "add:be:face:dead:", "x::1a",
               "version 1.2.3.4: new", "1.2.3.4", "ratio 1:2", "a.cc::12", ":1::2", "1:::2",
               "12345::1", "1::2-3"}) {
        EXPECT_EQ(marked(text), text);
    }
}

TEST(SecretPatternsTest, NumbersOfTelephonesAreFound) {
    for (const std::string& number :
         Texts{"0170 1234567", "0170-1234567", "030 12345678", "030/1234567", "030 / 1234567",
               "0049 170 1234567", "01 23 45 67 89", "01-23-45-67-89", "0170/123 45 67",
               "555-123-4567", "555 123-4567", "1-555-123-4567", "1 555-123-4567"}) {
        EXPECT_EQ(marked("call " + number + ", now"), "call <secret>, now");
        EXPECT_EQ(marked("12:30 to:" + number + "."), "12:30 to:<secret>.");
        EXPECT_EQ(marked("2024-03-05 14:07:09 " + number), "2024-03-05 14:07:09 <secret>");
        EXPECT_EQ(marked(number + " 2024-03-05 14:07"), "<secret> 2024-03-05 14:07");
    }
    EXPECT_EQ(marked("of +1 (555) 123-4567 and 0170 1234567"), "of <secret> and <secret>");
    for (const std::string& text : Texts{"2024-03-05 14:07:09",
                                         "(left out here: 32143110 bytes)",
                                         "03-05-2024 14:07:09",
                                         "05/03/2024 14:07",
                                         "05/03/24 14:07:09",
                                         "05 03 2024 14:07:09",
                                         "14:07:09 20240305",
                                         "0.123 456789",
                                         "0 of 12 files",
                                         "0 1234567 bytes",
                                         "version 01.02-3456789",
                                         "objects/01/23456789",
                                         "00:00:01",
                                         "part-01-2345678",
                                         "0170 1234567kB",
                                         "0170 123.4567",
                                         "555-123-4567-89",
                                         "555/123-4567",
                                         "100 200 3000",
                                         "0170 123",
                                         "01.23 45678901"}) {
        EXPECT_EQ(marked(text), text);
    }
}

/// Few of many random tokens may look like words.
TEST(SecretPatternsTest, RandomTokensAreFound) {
    std::mt19937 random(7); // NOLINT(cert-msc51-cpp): the same tokens each time
    const std::string small = "abcdefghijklmnopqrstuvwxyz";
    const std::string digits = "0123456789";
    const std::string both = small + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + digits;
    for (const auto& [characters, size] :
         std::vector<std::pair<std::string, std::size_t>>{{both, 16},
                                                          {both, 32},
                                                          {both + "+/", 24},
                                                          {both + "-_", 43},
                                                          {small + digits, 20},
                                                          {digits + "abcdef", 12},
                                                          {digits + "abcdef", 40}}) {
        int missed = 0;
        for (int count = 0; count < 1000; ++count) {
            std::string token = "a";
            while (token.size() < size) {
                token += characters[random() % characters.size()];
            }
            missed += marked("sent " + token + " off").contains(token) ? 1 : 0;
        }
        EXPECT_LE(missed, 10) << size << " of " << characters;
    }
}

TEST(SecretPatternsTest, NamesAndTimesAreNotTakenForTokens) {
    for (const std::string text :
         {"VTUIDocumentsDataViewController: Setting source view",
          "com.vantrel.private.vantrelaccount.app-hidden-from-nimbra-settings",
          "kAccountDataclassTidewater", "2024-03-05T13:00:00.123+0000 error: it failed",
          "PreferenceBundles/AccountSettings", "version 10.2.1-3", "13:00:00.5",
          "24.03.05-14.07.09", "com.example.scanner-10 com.example.music-2000",
          "kPRVServiceBrackwater", "100000 bytes", "NimbraDriveSettings.bundle/manifest.json"}) {
        EXPECT_EQ(marked(text), text);
    }
}

TEST(SecretPatternsTest, UrlsKeepTheirHostOnly) {
    EXPECT_EQ(marked("see https://host.example/a/b.html now"),
              "see https://host.example<path> now");
    EXPECT_EQ(marked("https://ann:p@w@host:8/"), "https://<secret>/");
    EXPECT_EQ(marked("https://host.example/"), "https://host.example/");
}

TEST(SecretPatternsTest, DocumentNamesAreFound) {
    EXPECT_EQ(marked("uploading Tax2023.pdf now"), "uploading <file> now");
    EXPECT_EQ(marked("uploading \"My Tax.PDF\" now"), "uploading \"<file>\" now");
    EXPECT_EQ(marked("uploading Letter to Aunt Mary.pdf now"), "uploading <file> now");
    EXPECT_EQ(marked("uploading \u201cMy tax.pdf\u201d now"), "uploading \u201c<file>\u201d now");
    EXPECT_EQ(marked("uploading \u00abMy tax.kdbx\u00bb now"), "uploading \u00ab<file>\u00bb now");
    EXPECT_EQ(marked("documents.json and settings.log"), "documents.json and settings.log");
}

TEST(SecretPatternsTest, WhatAMessageQuotesOfAFileIsFound) {
    EXPECT_EQ(marked("x.json: /name: expected a string, found {\"a\": \"Ann\"}"),
              "x.json: /name: expected a string, found <text>");
    EXPECT_EQ(marked("x.json: /name: expected a string, found nothing"),
              "x.json: /name: expected a string, found nothing");
}

TEST(SecretPatternsTest, NamesTellOfTheirValues) {
    EXPECT_EQ(kindOfValueNamed("com.example.refreshToken"), SecretKind::secret);
    EXPECT_EQ(kindOfValueNamed("API-Key"), SecretKind::secret);
    EXPECT_EQ(kindOfValueNamed("user_name"), SecretKind::user);
    EXPECT_EQ(kindOfValueNamed("accountIdentifier"), SecretKind::account);
    EXPECT_EQ(kindOfValueNamed("deviceName"), SecretKind::device);
    EXPECT_EQ(kindOfValueNamed("log.level"), std::nullopt);
}

} // namespace
} // namespace nimbra::mrctl
