/*
 * Moves rich text between XML and a document. Both ways of loading hand their parse step to one
 * shared routine, which sets up a tree, finds the root element and passes it to the loader; saving
 * fills the root of a new tree and writes it out. The meta element links the two directions: a
 * load replaces it, a save puts a copy of it into the root. RichView has to be set first, since
 * without it a load adds nothing.
 */
#include "richtextxml/RichViewXML.h"

TRichViewXML::TRichViewXML() : FMeta(std::make_unique<TXMLTag>(QStringLiteral("meta"))) {}

void TRichViewXML::LoadFromStream(QIODevice &Stream)
{
    LoadFromTree([&Stream](TXMLTree &Tree) { Tree.Parse(Stream.readAll()); });
}

void TRichViewXML::LoadFromText(const QString &Text)
{
    LoadFromTree([&Text](TXMLTree &Tree) { Tree.ParseText(Text); });
}

void TRichViewXML::LoadFromTree(const std::function<void(TXMLTree &)> &Parse)
{
    TXMLTree tree(Encoding);
    tree.BaseFilePath = BaseFilePath;
    // Set before Parse fills the tree, and the same as in SaveToStream, so that both directions
    // treat this tag alike.
    tree.UnicodeTags << QStringLiteral("utext");
    Parse(tree);
    const TXMLTag *root = tree.FindRoot(RootElement);
    if (!root)
        throw ERichViewXMLError(QStringLiteral("No root element"));
    LoadFromXML(*root);
}

void TRichViewXML::SaveToStream(QIODevice &Stream)
{
    TXMLTree tree(Encoding);
    tree.BaseFilePath = BaseFilePath;
    tree.UnicodeTags << QStringLiteral("utext");
    SaveToXML(tree.AddRoot(RootElement));
    Stream.write(tree.Write(WantTabs));
}

void TRichViewXML::LoadFromXML(const TXMLTag &Root)
{
    if (!RichView)
        return;
    Diagnostics.clear();
    const TXMLTag *meta = Root.FindChild(QStringLiteral("meta"));
    // A root without meta resets FMeta to an empty element, so the meta of an earlier load does
    // not reach the next save. Meta() dereferences FMeta unchecked, so it must hold an element at
    // all times.
    FMeta = meta ? meta->Copy() : std::make_unique<TXMLTag>(QStringLiteral("meta"));
    TRVXMLLoadOptions options;
    options.StyleLoadingMode = StyleLoadingMode;
    options.LoadBackground = LoadBackground;
    options.LoadTagMode = LoadTagMode;
    options.ReadFile = ReadFile;
    options.Pictures = Pictures;
    options.Diagnostics = &Diagnostics;
    // Wrapped only when set, because calling an empty std::function throws. The wrapper adds this
    // object as Sender.
    if (OnLoadControl)
        options.OnLoadControl = [this](QString &Name, const QString &S) { return OnLoadControl(this, Name, S); };
    if (OnUnknownTag)
        options.OnUnknownTag = [this](const TXMLTag &Node, TRVItemContainer &RVData, int ItemNo, QString &Text,
                                      std::unique_ptr<TRVItem> &Item) {
            OnUnknownTag(this, Node, RVData, ItemNo, Text, Item);
        };
    // The index past the last item, so the content is appended: with 5 items present it starts at
    // 5.
    int index = RichView->Items.Count();
    LoadRichViewFromXML(*RichView, Root, options, index);
}

void TRichViewXML::SaveToXML(TXMLTag &Root)
{
    if (!RichView)
        return;
    // A copy goes in front of what Root already holds, and FMeta stays here for later saves.
    if (!FMeta->Children.empty() || !FMeta->Text.isEmpty())
        Root.Children.insert(Root.Children.begin(), FMeta->Copy());
    TRVXMLSaveOptions options;
    options.SaveStyleNames = SaveStyleNames;
    options.UseStyleNames = UseStyleNames;
    options.SaveStyles = SaveStyles;
    options.SaveBackground = SaveBackground;
    options.DefaultStyleNo = DefaultStyleNo;
    options.DefaultParaNo = DefaultParaNo;
    options.DefaultVAlign = DefaultVAlign;
    options.DefaultBreakColor = DefaultBreakColor;
    options.DefaultBreakWidth = DefaultBreakWidth;
    if (OnSaveControl)
        options.OnSaveControl = [this](const QString &Name, QObject *Control) {
            return OnSaveControl(this, Name, Control);
        };
    if (OnUnknownItem)
        options.OnUnknownItem = [this](const TRVItemContainer &RVData, int ItemNo, const TRVItem &Item,
                                       TXMLTag &Node) { OnUnknownItem(this, RVData, ItemNo, Item, Node); };
    SaveRichViewToXML(*RichView, Root, options);
}
