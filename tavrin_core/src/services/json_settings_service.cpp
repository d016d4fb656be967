#include "services/json_settings_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QPromise>
#include <QThreadPool>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "platform/file_descriptor.h"

namespace tavrin {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// What the rewrites share with the service; a rewrite that outlives the service keeps it alive.
struct JsonSettingsService::Store {
    std::string file;
    RenameFile rename;
    mutable std::mutex mutex;
    Json values = Json::object();
    // The file on disk could not be read; it is moved aside before it is first replaced.
    bool keepAside = false;

    void rewrite();
};

namespace {

using platform::FileDescriptor;

[[noreturn]] void failWith(const std::string& what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

void syncFile(const fs::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0) failWith("cannot flush", path);
}

// Written and flushed to the disk before the caller renames it.
void writeFlushed(const fs::path& path, const std::string& text) {
    FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (file.get() < 0) failWith("cannot open", path);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(file.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWith("cannot write", path);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(file.get()) != 0) failWith("cannot flush", path);
    if (!file.close()) failWith("cannot close", path);
}

// Other processes of the same tool rewrite the same file: the folder's lock keeps their rewrites
// from interleaving in the one temporary file.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder)
        : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (folder_.get() < 0) failWith("cannot open the folder", folder);
        while (::flock(folder_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) failWith("cannot lock the folder", folder);
        }
    }
    ~FolderLock() { ::flock(folder_.get(), LOCK_UN); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    void sync() const { ::fsync(folder_.get()); }

  private:
    FileDescriptor folder_;
};

void replaceByCopy(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    syncFile(to);
    fs::remove(from);
}

bool onlyWhitespace(const std::string& text) {
    for (const unsigned char c : text) {
        if (!std::isspace(c)) return false;
    }
    return true;
}

}  // namespace

void JsonSettingsService::Store::rewrite() {
    const fs::path target(file);
    const fs::path folder = target.parent_path();
    fs::path temporary = target;
    temporary.replace_extension(".json.tmp");

    FolderLock lock(folder);
    std::string text;
    bool moveAside = false;
    {
        const std::lock_guard guard(mutex);
        text = values.dump(2, ' ', false, Json::error_handler_t::replace);
        moveAside = keepAside;
    }
    if (moveAside) {
        // The user's file is kept as it was, beside the new one.
        const fs::path aside = folder / keptAsideName;
        std::error_code error;
        fs::rename(target, aside, error);
        if (error && fs::exists(target)) {
            fs::copy_file(target, aside, fs::copy_options::overwrite_existing);
        }
        const std::lock_guard guard(mutex);
        keepAside = false;
    }
    writeFlushed(temporary, text);
    std::error_code error;
    rename(temporary, target, error);
    if (error) replaceByCopy(temporary, target);
    lock.sync();
}

JsonSettingsService::JsonSettingsService(const std::string& folder)
    : JsonSettingsService(folder, [](const fs::path& from, const fs::path& to,
                                     std::error_code& error) { fs::rename(from, to, error); }) {}

JsonSettingsService::JsonSettingsService(const std::string& folder, RenameFile rename)
    : store_(std::make_shared<Store>()) {
    store_->rename = std::move(rename);
    store_->file = join(folder);
    loadSync();
    // Made last: a folder that cannot be made throws above, and a constructor that throws runs no
    // destructor to delete the pool.
    writer_ = new QThreadPool();
    writer_->setMaxThreadCount(1);
}

JsonSettingsService::~JsonSettingsService() {
    if (waitForWrites(finalWriteTimeLimit)) {
        delete writer_;
    } else {
        // Deleting the pool would wait without limit; the process is ending, so the thread is left
        // to finish (it holds what it needs) or to end with the process.
        std::cerr << "settings: the last write of " << store_->file << " did not finish in time\n";
    }
}

const std::string& JsonSettingsService::file() const {
    return store_->file;
}

bool JsonSettingsService::waitForWrites(std::chrono::milliseconds limit) {
    return writer_->waitForDone(static_cast<int>(limit.count()));
}

std::string JsonSettingsService::join(const std::string& folder) {
    if (!fs::is_directory(folder)) fs::create_directories(folder);
    return folder + "/" + "settings.json";
}

void JsonSettingsService::loadSync() {
    if (!fs::exists(store_->file)) return;
    std::string text;
    bool read = false;
    try {
        std::ifstream in(store_->file, std::ios::binary);
        if (!in) throw std::runtime_error("unreadable");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("unreadable");
        read = true;
        Json decoded = Json::parse(text);
        if (decoded.is_object()) store_->values = std::move(decoded);
    } catch (const std::exception&) {
        // An empty store; a file with something in it is kept aside when first replaced.
        store_->values = Json::object();
        store_->keepAside = !read || !onlyWhitespace(text);
    }
}

std::optional<std::string> JsonSettingsService::getString(const std::string& key) const {
    const std::lock_guard guard(store_->mutex);
    const auto found = store_->values.find(key);
    if (found == store_->values.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::int64_t> JsonSettingsService::getInt(const std::string& key) const {
    const std::lock_guard guard(store_->mutex);
    const auto found = store_->values.find(key);
    if (found == store_->values.end() || !found->is_number_integer()) return std::nullopt;
    // Non-negative integers are held unsigned; those beyond the signed range are not ours to read.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return found->get<std::int64_t>();
}

QFuture<void> JsonSettingsService::setString(const std::string& key, const std::string& value) {
    return set(key, value);
}

QFuture<void> JsonSettingsService::setInt(const std::string& key, std::int64_t value) {
    return set(key, value);
}

QFuture<void> JsonSettingsService::set(const std::string& key, Json value) {
    {
        const std::lock_guard guard(store_->mutex);
        store_->values[key] = std::move(value);
    }
    // One writer thread: each rewrite starts when the one before has ended, whatever its outcome,
    // and takes the values as they are when it starts. The future is the promise's, not the pool
    // task's, so that waiting for it never runs the rewrite on the waiting thread out of turn.
    auto promise = std::make_shared<QPromise<void>>();
    pendingWrite_ = promise->future();
    promise->start();
    writer_->start([store = store_, promise] {
        try {
            store->rewrite();
        } catch (...) {
            // A failure reaches the future's waiters as the error itself.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return pendingWrite_;
}

}  // namespace tavrin
