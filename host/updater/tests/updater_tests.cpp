// The updater against a local update server that speaks the real protocol (document, minisign
// signature, package over HTTP): every tampered or unusable update ends with nothing installed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "updater/minisign.hpp"
#include "updater/update_error.hpp"
#include "updater/updater.hpp"

using namespace dovrik::updater;
namespace fs = std::filesystem;

namespace {

// sodium_base64_ENCODED_LEN counts the terminating NUL, so the string is cut back at the first NUL
// to leave only the base64 text.
std::string b64(const std::vector<unsigned char>& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A minisign key pair made the way minisign makes one.
struct SigningKey {
    // A random 8-byte key id. verify_minisign rejects signatures whose id differs, which is why a
    // second SigningKey counts as another key.
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

    SigningKey() {
        if (sodium_init() < 0) std::abort();
        randombytes_buf(id.data(), id.size());
        crypto_sign_keypair(pk.data(), sk.data());
    }
    // Lays out "Ed", the id and the 32-byte key in the order that parse_minisign_public_key reads
    // them.
    std::string public_key() const {
        std::vector<unsigned char> bytes{'E', 'd'};
        bytes.insert(bytes.end(), id.begin(), id.end());
        bytes.insert(bytes.end(), pk.begin(), pk.end());
        return b64(bytes);
    }
    // `prehashed`: "ED" (minisign's default) or the legacy "Ed".
    std::string sign(const std::string& message, bool prehashed = true) const {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        if (prehashed) {
            std::array<unsigned char, 64> hash{};
            crypto_generichash(hash.data(), hash.size(),
                               reinterpret_cast<const unsigned char*>(message.data()),
                               message.size(), nullptr, 0);
            crypto_sign_detached(sig.data(), nullptr, hash.data(), hash.size(), sk.data());
        } else {
            crypto_sign_detached(sig.data(), nullptr,
                                 reinterpret_cast<const unsigned char*>(message.data()),
                                 message.size(), sk.data());
        }
        // Builds the second line in the 74-byte layout that verify_minisign expects: tag, id, then
        // the 64-byte signature.
        std::vector<unsigned char> line{'E', static_cast<unsigned char>(prehashed ? 'D' : 'd')};
        line.insert(line.end(), id.begin(), id.end());
        line.insert(line.end(), sig.begin(), sig.end());
        // The global signature is made over the detached signature followed by this fixed text,
        // the same bytes that verify_minisign checks. The four lines end with an LF, which
        // lines_of drops.
        const std::string trusted = "timestamp:1765670400\tfile:latest.json";
        std::vector<unsigned char> global_input(sig.begin(), sig.end());
        global_input.insert(global_input.end(), trusted.begin(), trusted.end());
        std::array<unsigned char, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr, global_input.data(), global_input.size(),
                             sk.data());
        return "untrusted comment: signature from minisign secret key\n" + b64(line) +
               "\ntrusted comment: " + trusted + "\n" +
               b64(std::vector<unsigned char>(global.begin(), global.end())) + "\n";
    }
};

// sodium_bin2hex writes lower-case hex plus a NUL, hence the extra byte and the pop_back. The
// remaining 64 characters pass the document's sha256 check.
std::string sha256_hex(const std::string& bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    std::string text(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
    text.pop_back();
    return text;
}

// The update server: serves whatever the test puts into it.
class UpdateServer {
  public:
    // Each handler reads the public fields when a request arrives. A test can therefore change the
    // document, signature or package after publish, and the next request serves the changed bytes.
    UpdateServer() {
        server_.Get("/updates/latest.json",
                    [this](const httplib::Request&, httplib::Response& res) {
                        // Only the document route hangs. Three seconds is longer than the
                        // fixture's one-second timeouts and the 2500 ms limit of the endpoint
                        // test.
                        if (hang_) std::this_thread::sleep_for(std::chrono::seconds(3));
                        res.set_content(document, "application/json");
                    });
        server_.Get("/updates/latest.json.minisig",
                    [this](const httplib::Request&, httplib::Response& res) {
                        res.set_content(signature, "text/plain");
                    });
        server_.Get("/packages/dovrik.deb",
                    [this](const httplib::Request&, httplib::Response& res) {
                        res.set_content(served_package, "application/vnd.debian.binary-package");
                    });
        // Binds a free loopback port, then serves on a separate thread. The loop waits until the
        // server runs, so base() is usable as soon as construction ends.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~UpdateServer() {
        // Clearing hang_ keeps later requests from sleeping. stop must come before join, because
        // listen_after_bind returns only once the server is stopped.
        hang_ = false;
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Publishes `package` as `version`, signed by `key`.
    void publish(const std::string& version, const std::string& package, const SigningKey& key,
                 bool prehashed = true) {
        served_package = package;
        // The package entry is keyed by this_platform(), so the document has a package for this
        // build. Its size and sha256 are taken from the package itself.
        document = nlohmann::json{{"version", version},
                                  {"date", "2026-12-14"},
                                  {"notes", "Fixes"},
                                  {"packages",
                                   {{std::string(this_platform()),
                                     {{"url", base() + "/packages/dovrik.deb"},
                                      {"size", package.size()},
                                      {"sha256", sha256_hex(package)}}}}}}
                       .dump();
        // The signature covers the exact dumped text, so any later edit of document made without
        // signing again fails verification.
        signature = key.sign(document, prehashed);
    }

    std::string document;
    std::string signature;
    std::string served_package;
    std::atomic<bool> hang_{false};

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class UpdaterTest : public ::testing::Test {
  protected:
    UpdaterTest()
        : folder_(fs::temp_directory_path() / ("dovrik-updater-" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
        // The stand-in installer records the package it was given and a copy of it.
        installer_ = folder_ / "install.sh";
        // The script writes its first argument, the package path, to installed-path and copies
        // that file to installed.deb, so a test can check both what was installed and where it
        // lay.
        std::ofstream(installer_) << "#!/bin/sh\nprintf '%s' \"$1\" > '"
                                  << (folder_ / "installed-path").string() << "'\ncp \"$1\" '"
                                  << (folder_ / "installed.deb").string() << "'\n";
        fs::permissions(installer_, fs::perms::owner_all);
    }
    ~UpdaterTest() override { fs::remove_all(folder_); }

    // Every setting points at this fixture's own server, key and script. The one-second timeouts
    // keep the hanging-server case short.
    Updater updater(const std::string& current = "0.19.0") {
        UpdaterConfig config;
        config.endpoints = {server_.base()};
        config.public_key = key_.public_key();
        config.current_version = current;
        config.installer = {installer_.string()};
        config.check_timeout = std::chrono::milliseconds(1000);
        config.stall_timeout = std::chrono::seconds(1);
        return Updater(config);
    }
    bool installed() const { return fs::exists(folder_ / "installed.deb"); }

    // Members are built in declaration order, so the server is already running before the
    // constructor body writes the script.
    fs::path folder_;
    fs::path installer_;
    SigningKey key_;
    UpdateServer server_;
    // 200000 bytes of 'p' followed by a 13-character suffix, 200013 bytes in all.
    const std::string package_ = std::string(200000, 'p') + "dovrik 0.20.0";
};

// UpdateError's text begins with its family's fixed text.
void expect_refused(Updater& u, const std::string& family) {
    try {
        u.install();
        FAIL() << "installed";
    } catch (const UpdateError& error) {
        // rfind(family, 0) only looks for a match starting at position 0, so comparing the result
        // with 0 checks that the message begins with the family text.
        EXPECT_EQ(error.message().rfind(family, 0), 0u) << error.message();
    }
}

TEST_F(UpdaterTest, AValidUpdateIsOfferedDownloadedVerifiedAndInstalled) {
    // Runs once with an "ED" signature and once with a legacy "Ed" signature.
    for (const bool prehashed : {true, false}) {
        server_.publish("0.20.0", package_, key_, prehashed);
        auto u = updater();
        const auto offer = u.check();
        ASSERT_TRUE(offer.has_value());
        EXPECT_EQ(offer->version, "0.20.0");
        EXPECT_EQ(offer->notes, "Fixes");
        EXPECT_EQ(u.install().version, "0.20.0");
        ASSERT_TRUE(installed());
        std::ifstream copy(folder_ / "installed.deb", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), package_);
        // After install has returned, the received count equals the package size and running is
        // off.
        EXPECT_EQ(u.progress().received, package_.size());
        EXPECT_FALSE(u.progress().running);
        // The private download folder is gone once the installer has finished.
        std::ifstream path_file(folder_ / "installed-path");
        const std::string path((std::istreambuf_iterator<char>(path_file)), {});
        // The installer was given a path inside a download folder, and that folder must be gone.
        EXPECT_FALSE(fs::exists(fs::path(path).parent_path())) << path;
        fs::remove(folder_ / "installed.deb");
    }
}

TEST_F(UpdaterTest, TamperedOrUnusableUpdatesInstallNothing) {
    const SigningKey other;
    struct Case {
        const char* name;
        std::function<void(UpdateServer&)> spoil;
        const char* family;
    };
    // Each spoil runs after a successful check, so the expected family shows which step of install
    // refused. Changing byte 10 keeps the size at 200013 but alters the sha256. The truncated case
    // serves 199913 bytes and the longer one 200018; all three are package mismatches.
    // Republishing 0.18.2 or 0.19.0 keeps a valid signature, so only the version comparison
    // against the current 0.19.0 refuses.
    const std::vector<Case> cases{
        {"wrong hash", [&](UpdateServer& s) { s.served_package[10] = 'x'; },
         "загруженный пакет не совпадает с опубликованным"},
        {"wrong signature",
         [&](UpdateServer& s) { s.document.replace(s.document.find("Fixes"), 5, "Fixed"); },
         "подпись обновления не подтверждена"},
        {"signature by another key", [&](UpdateServer& s) { s.signature = other.sign(s.document); },
         "подпись обновления не подтверждена"},
        {"truncated download",
         [&](UpdateServer& s) { s.served_package.resize(s.served_package.size() - 100); },
         "загруженный пакет не совпадает с опубликованным"},
        {"longer download", [&](UpdateServer& s) { s.served_package += "extra"; },
         "загруженный пакет не совпадает с опубликованным"},
        {"older version", [&](UpdateServer& s) { s.publish("0.18.2", package_, key_); },
         "предложенная версия не новее установленной"},
        {"same version", [&](UpdateServer& s) { s.publish("0.19.0", package_, key_); },
         "предложенная версия не новее установленной"},
        {"hanging server", [&](UpdateServer& s) { s.hang_ = true; },
         "сервер обновлений не ответил"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a freshly signed 0.20.0 and a server that answers, which undoes
        // the previous case's spoil.
        server_.publish("0.20.0", package_, key_);
        server_.hang_ = false;
        auto u = updater();
        ASSERT_TRUE(u.check().has_value());  // offered, then spoiled before the install
        c.spoil(server_);
        expect_refused(u, c.family);
        EXPECT_FALSE(installed());
        EXPECT_FALSE(u.progress().running);
    }
    server_.hang_ = false;
}

TEST_F(UpdaterTest, OnlyNewerSignedVersionsAreOffered) {
    // 0.19.0 equals the fixture's current version, so nothing is offered; 0.19.1 is newer and is
    // offered.
    server_.publish("0.19.0", package_, key_);
    EXPECT_FALSE(updater().check().has_value());
    server_.publish("0.19.1", package_, key_);
    EXPECT_TRUE(updater().check().has_value());
    // Against a current version of 1.0, the parts compare as [1, 0, 0] to [0, 19, 1], so 0.19.1 is
    // older and not offered.
    EXPECT_FALSE(updater("1.0").check().has_value());
    // A fresh key has another key id, so check throws instead of returning no offer.
    server_.signature = SigningKey().sign(server_.document);
    auto u = updater();
    EXPECT_THROW(u.check(), UpdateError);
}

TEST_F(UpdaterTest, AServerThatDoesNotAnswerGivesWayToTheNextWithinTheTimeLimit) {
    server_.publish("0.20.0", package_, key_);
    UpdaterConfig config;
    config.public_key = key_.public_key();
    config.current_version = "0.19.0";
    // A refused connection costs little of the 2500 ms, but the hanging server's three-second
    // sleep is longer than the whole limit.
    config.check_timeout = std::chrono::milliseconds(2500);
    // Nothing listens on port 1: the second server answers.
    config.endpoints = {"http://127.0.0.1:1", server_.base()};
    EXPECT_EQ(Updater(config).check()->version, "0.20.0");
    // A hanging first server uses up the whole limit: the check fails instead of waiting on.
    UpdateServer hanging;
    hanging.hang_ = true;
    config.endpoints = {hanging.base(), server_.base()};
    EXPECT_THROW(Updater(config).check(), UpdateError);
    hanging.hang_ = false;
}

TEST(Minisign, SignaturesOfTheMinisignProgramVerify) {
    // The signatures under test must come from the minisign program, so the test is skipped when
    // minisign is not found.
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "no minisign";
    const fs::path dir =
        fs::temp_directory_path() / ("dovrik-minisign-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string d = dir.string();
    std::ofstream(dir / "doc.json") << R"({"version":"1.0"})";
    // Generates k.pub and k.key, then signs doc.json twice. The default signature goes to
    // doc.json.minisig and the -l one to legacy.minisig, so both the "ED" and the "Ed" branch of
    // verify_minisign run.
    ASSERT_EQ(
        std::system(("minisign -G -W -f -p " + d + "/k.pub -s " + d + "/k.key >/dev/null").c_str()),
        0);
    ASSERT_EQ(
        std::system(("minisign -S -s " + d + "/k.key -m " + d + "/doc.json >/dev/null").c_str()),
        0);
    ASSERT_EQ(std::system(("minisign -S -l -s " + d + "/k.key -m " + d + "/doc.json -x " + d +
                           "/legacy.minisig >/dev/null")
                              .c_str()),
              0);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto key = parse_minisign_public_key(read(dir / "k.pub"));
    const std::string doc = read(dir / "doc.json");
    EXPECT_NO_THROW(verify_minisign(doc, read(dir / "doc.json.minisig"), key));
    EXPECT_NO_THROW(verify_minisign(doc, read(dir / "legacy.minisig"), key));
    // One appended space changes the message, so the same signature must fail.
    EXPECT_THROW(verify_minisign(doc + " ", read(dir / "doc.json.minisig"), key), UpdateError);
    fs::remove_all(dir);
}

}  // namespace
