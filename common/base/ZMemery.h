// Owned byte buffer with whole-file load and save.
#pragma once

#include <QString>
#include <cstdint>

// A buffer that fills itself (SetSize, SetData, AppendData, ReadFileData,
// assignment) keeps two zero bytes behind its data, so text content reads as
// a NUL-terminated string (narrow or UTF-16). A buffer constructed with a
// size holds exactly that many zero bytes.
class ZMemery {
public:
    ZMemery() = default;
    explicit ZMemery(unsigned n);
    ZMemery(const ZMemery& other);
    ZMemery(ZMemery&& other) noexcept;
    ~ZMemery();

    ZMemery& operator=(const ZMemery& other);
    ZMemery& operator=(ZMemery&& other) noexcept;

    unsigned char* GetData() const { return m_pData; }
    uint32_t GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }

    void Clear();
    void SetSize(unsigned n);
    void SetData(const unsigned char* src, unsigned n);
    bool AppendData(const unsigned char* src, int n);

    bool ReadFileData(QString path);
    bool Save(QString path) const;
    static bool SaveData(const unsigned char* p, int n, QString path);

private:
    void Alloc(uint32_t n, bool withTail);

    unsigned char* m_pData = nullptr;
    uint32_t m_nLength = 0;
};
