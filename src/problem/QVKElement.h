#pragma once
// The base of the problem document and of every part it owns that is not a
// named content object (managers, windows, steps, frames, actions), and the
// readers that turn XML attribute texts into typed values.
//
// An element has a name, the element that created it (its owner, which frees
// it), and one protocol through which the document reads and writes its XML,
// clears itself and tells its parts that an element or an object was renamed
// or deleted. Only the document keeps load messages; every other element
// writes its messages to its document's list.
//
// The attribute readers never raise: a missing or unreadable value gives the
// caller's default. Their rules decide how existing documents read, so they
// are exact: see each one.

#include "platform/xml/XmlDom.h"
#include "utils/AttrReaders.h"

#include <QString>
#include <QStringList>

#include "utils/TColor.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

class TQVKProblem;

class TQVKElement
{
public:
    explicit TQVKElement(TQVKElement *AOwner);
    virtual ~TQVKElement();
    TQVKElement(const TQVKElement &) = delete;
    TQVKElement &operator=(const TQVKElement &) = delete;

    // The key under which the document finds steps and windows.
    QString Name;
    // The element that created this one; null for the document.
    TQVKElement *Owner;
    // Only a document has one (created at its first load).
    std::unique_ptr<QStringList> LoadMessages;
    // When set, SetName changes nothing.
    bool NameFixed = false;

    // The document this element belongs to (itself for a document); null
    // for an element outside any document. Cached at the first call.
    TQVKProblem *GetProblem();

    // A new name: nothing when NameFixed or when it equals the current name
    // ignoring case (a change of letter case alone is not applied);
    // otherwise the document re-keys the element (its rename raises when
    // another element has the name). Without a document the name is stored.
    virtual void SetName(const QString &NewName);
    // An element (step, window) got a new name; holders of step names follow.
    virtual void ElementRenamed(const QString &OldName, const QString &NewName);
    // The parser's error handler while the document is read: a
    // "[Validate Error] " line with the message, then the detail line, in
    // the document's load messages. GoOn is left as the parser set it.
    virtual void DoParseError(const TXmlParseMessage &Error, bool &GoOn);
    // Drops the element's content and state.
    virtual void Clear();
    virtual void ReadFromXML(TXmlNode Element) = 0;
    virtual void WriteToXML(TXmlNode Element) = 0;
    // A guided solution takes content from its exercise.
    virtual void ImportFromExercise(TQVKProblem *Exercise);
    // A named content object was renamed; rich text and objects follow.
    virtual void ObjectRenamed(const QString &OldName, const QString &NewName);
    // An element (a step) was removed; holders of its name drop it.
    virtual void ElementDeleted(const QString &AName);
    // Rich-text editors drop their undo history.
    virtual void ClearUndo();

protected:
    // Documents answer themselves.
    virtual TQVKProblem *AsProblem() { return nullptr; }

private:
    TQVKProblem *m_Problem = nullptr;
};

// ---------------------------------------------------------------------------
// Attribute readers. Text is the attribute's text as the DOM gives it (an
// absent attribute reads as empty). To trim is to remove leading and
// trailing spaces and control characters; a blank is the space character.

// Colours are 0x00BBGGRR (red in the low byte); the named special and
// system colours use the high bits.
constexpr TColor RGBColor(int R, int G, int B)
{
    return TColor(R & 0xFF) | (TColor(G & 0xFF) << 8) | (TColor(B & 0xFF) << 16);
}
constexpr TColor clDefault = 0x20000000;

// Empty text: Default. Otherwise one of the 52 colour names (any case), or
// an integer by the rule of AttrToInt; else Default.
TColor AttrToColor(const QString &Text, TColor Default);
// The writer's form: the colour's name when it has one, else "$" and eight
// upper-case hexadecimal digits ($00F1E2D9).
QString ColorToAttr(TColor Color);

