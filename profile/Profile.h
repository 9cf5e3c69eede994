#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// One option value of a profile.
struct _ArgOptionVal {
    std::string name;    ///< catalogue option name
    uint32_t flags = 0;  ///< the profile's own flags for the option: 0 or ARG_READONLY
    std::string defVal;  ///< the value that counts as "not set": equal to it, the option is not passed on
    std::string value;
    /// Allowed values. Empty means "no list of its own"; a list part "{}" in a profile file
    /// gives one empty value, which is a list of its own that offers nothing.
    std::vector<std::string> listVals;
};

using ArgOptionValArray = std::vector<_ArgOptionVal>;

class CProfile;
/// Profiles referred to, not owned.
using ProfileList = std::vector<CProfile*>;
using ProfileArray = std::vector<CProfile*>;

/// An output preset: container format, extension, and a value for each converter option it
/// sets, in catalogue order. Main thread only.
class CProfile {
public:
    CProfile() = default;
    virtual ~CProfile() = default;
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    virtual std::string GetProfileName(bool raw) const = 0;
    virtual std::string GetProfileShortName() const;
    virtual std::string GetFormatString() const = 0;
    virtual std::string GetDefExt() const = 0;
    /// A profile of the same kind as it was first loaded, without this one's edits.
    virtual std::unique_ptr<CProfile> Clone() const = 0;
    virtual bool IsEqual(const CProfile& other) const;
    virtual bool HasOption(const std::string& name) const;
    virtual const _ArgOptionVal* GetArgOptionVal(const std::string& name) const;
    virtual std::string GetVal(const std::string& name) const;
    virtual std::string GetDefVal(const std::string& name) const;
    virtual uint32_t GetFlags(const std::string& name) const;
    /// Tests the profile's own flags for the option (in practice ARG_READONLY).
    virtual bool HasFlag(const std::string& name, uint32_t mask) const;
    /// False, changing nothing, when the profile does not have the option.
    virtual bool SetVal(const std::string& name, const std::string& value);
    /// Gives the profile catalogue option `name` when it does not hold it yet, in catalogue
    /// order, with the catalogue's default as its default and value; `choices`, when given,
    /// become the option's own list (also when the profile held it already). False for a name
    /// the catalogue does not know.
    bool AddOption(const std::string& name, const std::vector<std::string>& choices = {});
    /// Appends the option's list values to `out`; returns the size of `out`.
    virtual size_t GetListVal(const std::string& name, std::vector<std::string>& out) const;
    /// The converter options of the profile as one text; also derives the start time, duration,
    /// frame size and frame rate, and trims trailing white space off written values.
    virtual std::string GetOptionString();
    virtual int64_t GetStartTime();
    virtual int64_t GetDuration();
    virtual std::pair<int, int> GetSize();
    /// The frame size as the last GetOptionString() left it.
    virtual std::pair<int, int> GetSizeDirect() const;
    virtual double GetFrameRate();
    virtual bool IsSysProfile() const;
    virtual std::string GetFilename() const;
    virtual bool Reload();
    /// Asked before every change made through ListSetVal; false refuses it.
    virtual bool OnOptionValChanged(const std::string& name, const std::string& value);

    /// Fills the values from records that end at the first one without a name, completing
    /// defaults, values and lists from the catalogue.
    void InitVals(const std::vector<_ArgOptionVal>& table);

    const std::string& GetOutputName() const { return m_outputName; }
    void SetOutputName(const std::string& name) { m_outputName = name; }
    const ArgOptionValArray& GetValues() const { return m_values; }

    static bool ListHasOption(const ProfileList& list, const std::string& name);
    static bool ListHasFlag(const ProfileList& list, const std::string& name, uint32_t mask, bool all);
    /// Sets the value in every profile in order; stops at the first that refuses or lacks it.
    static bool ListSetVal(const ProfileList& list, const std::string& name, const std::string& value);
    static size_t ListGetListVal(const ProfileList& list, const std::string& name, std::vector<std::string>& out);
    /// The non-empty list values of the option; always true.
    static bool ListGetArrayVal(const ProfileList& list, const std::string& name, std::vector<std::string>& array);

protected:
    _ArgOptionVal* FindVal(const std::string& name);
    void ClearValues();

private:
    std::string m_outputName;
    ArgOptionValArray m_values;
    int64_t m_startTime = 0;  ///< microseconds
    int64_t m_duration = 0;   ///< microseconds
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    double m_frameRate = 0;
};
