// Files of browser mode's export and import. A browser tab cannot name a path on this machine,
// and must not: an export is written into a folder only this process uses and then handed to
// the browser as an ordinary download, an import is uploaded into the same folder and read from
// there by the same command as in the window.
//
// Invariants:
// - The folder is created private (0700) at start and removed with everything in it at the end.
// - File names in it are random; nothing the page sends becomes part of a path.
// - A prepared download is handed out once, to the first request that names its random id,
//   and its file is removed once sent (or when the folder goes).
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace dovrik {

class TransferFolder {
  public:
    TransferFolder();
    ~TransferFolder();
    TransferFolder(const TransferFolder&) = delete;
    TransferFolder& operator=(const TransferFolder&) = delete;

    // A fresh path inside the folder, ending in `extension` (".dovrik", ".zip").
    std::filesystem::path new_path(const std::string& extension) const;

    struct Download {
        std::filesystem::path path;
        // The name the browser saves it under.
        std::string file_name;
    };
    // Registers a written file for one download and returns its random id.
    std::string offer(Download download);
    // The download of `id`, once.
    std::optional<Download> take(const std::string& id);

  private:
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::string, Download> offered_;
};

// `name` when it is a plain file name of letters, digits, '-', '_' and '.', ending in
// `extension`; else "dovrik" + extension.
std::string download_name(const std::string& name, const std::string& extension);

}  // namespace dovrik
