// The process-wide client of the recorder: login, reading each page's record from the device
// library's blocks, writing records back and sending disk commands.
//
// Threads: Login and every Read/Save/RunDiskCommand run on the console's worker thread, which
// alone touches the record caches and the device facts; GetError/SetError run on the
// user-interface thread; the disconnect callback arrives on a thread of the library. The
// handle and the two result codes are therefore atomic. Release runs only after the worker
// thread has ended.
#ifndef DEVICECLIENT_H
#define DEVICECLIENT_H

#include "client/SdkApi.h"
#include "records/PageRegistry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class DeviceClient
{
public:
    // Text limits of the login parameters, in bytes without the terminating NUL.
    static constexpr int AddressMax = 127;
    static constexpr int UserMax = 31;
    static constexpr int PasswordMax = 31;

    // Operation result codes (GetError kind 1).
    static constexpr int32_t ResultNone = -1;
    static constexpr int32_t ResultOk = 0;
    static constexpr int32_t ResultFailed = 1;
    static constexpr int32_t ResultNothingToDo = 0x100001;
    // Login error codes of our own (GetError kind 0); the others come from LoginDevice.
    static constexpr int32_t LoginNotTried = -1;
    static constexpr int32_t LoginDisconnected = 255;

    // The one client of the process, created on first use; null only when creation fails.
    static DeviceClient* Instance();
    // Destroys the instance (logs out, releases the library); the next Instance is fresh.
    static void Release();
    // The library table that clients created from now on use (copied at creation); null
    // restores the real library. Tests install a fake here before the first Instance.
    static void setSdkApi(const SdkApi* api);

    // Returns false and leaves all three texts empty when one of them is over its limit;
    // Login then fails at once with KV_LOGIN_BAD_ARGUMENT.
    bool SetLoginParams(const char* address, int32_t port, const char* user, const char* password);
    bool Login();

    // kind 0: login error, 1: operation result, other: the library's last error.
    int32_t GetError(int32_t kind) const;
    // kind 0: login error back to -1 (value ignored), 1: operation result = value.
    void SetError(int32_t kind, int32_t value);
    // Clears the login error only while it still holds CODE, so that a login finishing at
    // the same moment is not undone; true when it was cleared.
    bool ClearLoginError(int32_t code);

    // Each out buffer must hold the page's whole record (VersionRecord::Size, TcpIpRecord::Size,
    // EncodeLayout::Size, RecordPlanRecord::Size, StorageRecord::Size). Without refresh a
    // cached record is served without device traffic.
    bool ReadVersion(void* out, bool refresh);
    bool ReadNetwork(void* out, bool refresh);
    bool ReadEncode(void* out, bool refresh);
    bool ReadRecordPlan(void* out, bool refresh);
    bool ReadStorage(void* out, bool refresh);

    // After a successful save: the blocks that save wrote, read again from the device into
    // the saved record, which becomes the cache; nothing else is asked. Without a saved
    // record to start from, the whole record is read.
    bool ReadBackNetwork(void* out);
    bool ReadBackEncode(void* out);
    bool ReadBackRecordPlan(void* out);
    // A disk command writes no settings: the disk lists it may have changed, read again.
    bool ReadBackStorage(void* out);

    // Each record is the page's whole record, of the size listed above.
    bool SaveNetwork(const void* record);
    bool SaveEncode(const void* record);
    bool SaveRecordPlan(const void* record);
    // Sends the storage record's disk command; once sent, succeeded or not, the storage cache
    // is gone, so the next ReadStorage asks the device even without refresh.
    bool RunDiskCommand(const void* record);
    // True when the last RunDiskCommand succeeded with the recorder's word that the work goes
    // on after its answer (a second list's format): the disk lists still show it under way.
    bool DiskCommandRunsOn() const { return m_diskCommandRunsOn.load(); }

    // A flat page's record (PageRegistry), of page.recordSize bytes: the one block of
    // page.command, with a cache of its own; false for a page of no kind.
    bool ReadFlat(const PageInfo& page, void* out, bool refresh);
    bool SaveFlat(const PageInfo& page, const void* record);

    // The read and the save above of KIND's page (PageKind::None: false); of a flat page
    // (PageRegistry), a GetConfig and a SetConfig of its one block. A page whose Save sends
    // nothing has no save: false, and nothing goes to the device.
    bool readPage(PageKind kind, void* out, bool refresh);
    bool savePage(PageKind kind, const void* record);
    // After a successful savePage: its read-back above (PageKind::None or no save: false).
    bool readBackPage(PageKind kind, void* out);

    // Device facts; written by Login and the version read on the worker thread.
    int32_t LoginHandle() const { return m_handle.load(); }
    int32_t Port() const { return m_port; }
    int32_t ChannelCount() const { return m_channelCount; }
    int32_t AudioInputCount() const { return m_audioCount; }
    int32_t NetworkCardCount() const { return m_cardCount; }
    int32_t VideoStandard() const { return m_videoStandard; }

    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

private:
    using Cache = std::unique_ptr<unsigned char[]>;

    explicit DeviceClient(const SdkApi& sdk);
    ~DeviceClient();

    static void onDisconnect(int32_t loginHandle, int32_t reason, int32_t reserved, void* user);
    static int32_t onMessage(int32_t command, int32_t loginHandle, int32_t a, int32_t b, int32_t c, int32_t d,
                             void* user);

    // The common frames: refused or served from the cache, and the outcome recorded. The
    // outcome is returned, never re-read: the user-interface thread resets the stored one.
    enum class ReadStart { Refused, FromCache, AskDevice };
    ReadStart beginRead(void* out, bool refresh, const Cache& cache, int size);
    bool finishRead(bool ok, void* out, Cache& cache, const unsigned char* record, int size);
    bool finishWrite(bool ok, Cache* cache, const void* record, int size);
    // One written block read again: zeroed, then filled from the device, in RECORD at OFFSET.
    bool readBlock(int32_t command, unsigned char* record, int recordSize, int offset, int size);
    // Reads the blocks again into a copy of the saved record in CACHE; READ gets the copy.
    template <typename Read>
    bool readBack(void* out, Cache& cache, int size, Read read);
    bool loggedIn() const { return m_handle.load() > 0; }
    void clearLoginTexts();

    const SdkApi m_sdk;

    std::atomic<int32_t> m_handle{0};
    std::atomic<int32_t> m_lostHandle{0}; // the last handle the library reported lost
    int32_t m_port = KV_DEFAULT_PORT;
    char m_address[AddressMax + 1] = {};
    char m_user[UserMax + 1] = {};
    char m_password[PasswordMax + 1] = {};
    int32_t m_channelCount = 0;
    int32_t m_audioCount = 0;
    int32_t m_cardCount = 0;
    int32_t m_videoStandard = 0;
    std::atomic<int32_t> m_loginError{LoginNotTried};
    std::atomic<int32_t> m_operationResult{ResultNone};
    std::atomic<bool> m_diskCommandRunsOn{false};
    Cache m_versionCache;
    Cache m_networkCache;
    Cache m_encodeCache;
    Cache m_recordPlanCache;
    Cache m_storageCache;
    std::array<Cache, PageRegistry::Count> m_flatCaches; // by kind, of the flat pages
    // False after SetLoginParams refused its texts, so Login never sends cut credentials.
    bool m_paramsValid = true;
};

#endif
