// The fake's registry: keys under either root, written, read and deleted.
#include <cstdint>
#include <stdexcept>

#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {
namespace {

// Holds no values of its own. Each write goes back to the owning platform with this key's root and
// path, so the registry map and the write log stay in one place. The key holds a reference to its
// owner and must not outlive it.
class FakeKey final : public RegistryKey {
  public:
    FakeKey(FakePlatform& owner, RegistryRoot root, std::string key)
        : owner_(owner), root_(root), key_(std::move(key)) {}

    bool set_string(const std::string& name, const std::string& value) override {
        // A string write carries `is_dword` false and a zero number. A number write, below,
        // carries empty text.
        return owner_.record_registry_write({root_, key_, name, false, value, 0});
    }
    bool set_dword(const std::string& name, std::uint32_t value) override {
        return owner_.record_registry_write({root_, key_, name, true, "", value});
    }

  private:
    FakePlatform& owner_;
    RegistryRoot root_;
    std::string key_;
};

}  // namespace

std::unique_ptr<RegistryKey> FakePlatform::create_registry_key(RegistryRoot root,
                                                               const std::string& path) {
    // The event is logged before the failure check, so a refused creation still shows in `events`
    // but not in `keys_created`.
    events.push_back("key " + path);
    if (key_create_fails) return nullptr;
    keys_created.emplace_back(root, path);
    // This creates an empty value map for the key. A read made before any write then gives NoValue
    // rather than NoKey.
    registry[{root, path}];
    return std::make_unique<FakeKey>(*this, root, path);
}

bool FakePlatform::record_registry_write(RegistryWrite write) {
    events.push_back("set " + write.name);
    // The counter counts from 0 and advances on every write, including the one made to fail. With
    // `failing_registry_write` at 2, only the third write fails and later writes succeed.
    const std::size_t index = registry_write_count_++;
    if (failing_registry_write && *failing_registry_write == index) return false;
    registry[{write.root, write.key}][write.name] =
        write.is_dword ? std::to_string(write.dword) : write.text;
    registry_writes.push_back(std::move(write));
    return true;
}

RegistryRead FakePlatform::read_registry_string(RegistryRoot root, const std::string& path,
                                                const std::string& name, std::string& value) {
    // A key marked unreadable takes precedence over the stored map. The read fails, yet `value`
    // still receives the marked text.
    if (const auto it = unreadable_keys.find({root, path}); it != unreadable_keys.end()) {
        value = it->second;
        return RegistryRead::Failed;
    }
    const auto key = registry.find({root, path});
    if (key == registry.end()) return RegistryRead::NoKey;
    const auto it = key->second.find(name);
    if (it == key->second.end()) return RegistryRead::NoValue;
    value = it->second;
    return RegistryRead::Found;
}

bool FakePlatform::delete_registry_key(RegistryRoot root, const std::string& path,
                                       std::string& error) {
    events.push_back("delete key " + path);
    // A key marked unreadable is also refused on deletion, with the same denial text.
    if (undeletable_keys.count({root, path}) || unreadable_keys.count({root, path})) {
        error = "Access is denied.";
        return false;
    }
    // Deleting an absent key still succeeds. Only keys that existed are logged in `keys_deleted`.
    if (registry.erase({root, path})) keys_deleted.emplace_back(root, path);
    return true;
}

}  // namespace varnel::testing
