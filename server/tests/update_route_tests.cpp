// The published update: the document, its signature and the packages, from the updates folder.
#include <fstream>

#include "test_support.hpp"

namespace dovrik::server::testing {
namespace {

class Updates : public ServerTest {
  protected:
    void configure(ServerConfig& config) override {
        const auto folder = dir_.path() / "updates";
        std::filesystem::create_directories(folder / "packages");
        std::ofstream(folder / "latest.json") << R"({"version":"0.20.0"})";
        std::ofstream(folder / "latest.json.minisig") << "untrusted comment: x\n";
        std::ofstream(folder / "packages" / "dovrik_0.20.0_amd64.deb") << std::string(300000, 'd');
        std::ofstream(dir_.path() / "secret.txt") << "not for the web";
        config.updates_dir = folder;
    }
};

TEST_F(Updates, ServesTheDocumentItsSignatureAndThePackagesByteForByte) {
    const auto document = get("/updates/latest.json");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->status, 200);
    EXPECT_EQ(document->body, R"({"version":"0.20.0"})");
    EXPECT_EQ(get("/updates/latest.json.minisig")->body, "untrusted comment: x\n");
    const auto package = get("/updates/packages/dovrik_0.20.0_amd64.deb");
    EXPECT_EQ(package->status, 200);
    EXPECT_EQ(package->body, std::string(300000, 'd'));
}

TEST_F(Updates, AnswersNothingOutsideThePackagesFolder) {
    for (const char* path :
         {"/updates/packages/..%2Fsecret.txt", "/updates/packages/..", "/updates/packages/.hidden",
          "/updates/packages/missing.deb", "/updates/packages/%2E%2E%2F..%2Fsecret.txt"}) {
        SCOPED_TRACE(path);
        const auto answer = get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(answer->body.find("not for the web"), std::string::npos);
    }
}

class NoUpdates : public ServerTest {};

TEST_F(NoUpdates, WithoutAnUpdatesFolderThereIsNoDocument) {
    EXPECT_EQ(get("/updates/latest.json")->status, 404);
}

}  // namespace
}  // namespace dovrik::server::testing
