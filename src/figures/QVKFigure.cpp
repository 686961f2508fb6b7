/*
 * Builds a drawing's element tree from XML or from comma-separated text lines, writes it back as
 * XML and paints it into a control's bitmap. Both loaders insert a new element into the tree
 * before reading its content, and remove it again if reading throws. Components owns the elements,
 * whose memory comes from the figure's arena, while Children holds plain pointers to them. For
 * painting, UpdateControl sizes the control first, and PaintTo then prepares the view port and the
 * bitmap before the tree is drawn.
 */
#include "figures/QVKFigure.h"

#include "figures/FigureControl.h"
#include "figures/FigureObject.h"
#include "figures/FigurePicture.h"
#include "figures/FigureShapes.h"
#include "figures/FigureText.h"
#include "utils/FigureAttributes.h"
#include "utils/KVStrUtils.h"

#include <algorithm>

TQVKFigure::TQVKFigure(TQVKObjectHolder *AOwner) : TPartElement(AOwner, nullptr)
{
    ElementName = QStringLiteral("figure");
}

// Components is inherited and would be destroyed after m_Arena, a member of this class. Clearing
// here frees the elements while the memory they live in still exists.
TQVKFigure::~TQVKFigure() { Clear(); }

// The list is created on demand, so LoadMessages can return null after a load that had nothing to
// report.
void TQVKFigure::Note(const QString &Message)
{
    if (!Log)
        Log = std::make_unique<QStringList>();
    Log->append(Message);
}

void TQVKFigure::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    Version = Element.Attribute(QStringLiteral("version"));
    AntialiasShapes = ParseFigureBool(Element.Attribute(QStringLiteral("aashapes")), true);
    AntialiasText = ParseFigureBool(Element.Attribute(QStringLiteral("aatext")), true);
    Width = ParseFigureInt(Element.Attribute(QStringLiteral("width")), 100);
    Height = ParseFigureInt(Element.Attribute(QStringLiteral("height")), 100);
    // The size becomes a bitmap: a document may not ask for gigabytes.
    const int w = std::clamp(Width, 0, MaxFigureSize), h = std::clamp(Height, 0, MaxFigureSize);
    // A size of 5000 x -20 becomes 4096 x 0 and the load goes on. The message is built before the
    // fields are overwritten, so it can name the requested size.
    if (w != Width || h != Height) {
        Note(QStringLiteral("[Error] Figure size %1 x %2 refused: width and height must lie between 0 and %3; "
                            "%4 x %5 is used")
                 .arg(Width)
                 .arg(Height)
                 .arg(MaxFigureSize)
                 .arg(w)
                 .arg(h));
        Width = w;
        Height = h;
    }
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (child.IsElement())
            ReadChildElement(child);
        else
            LogUnknownNode(child);
    }
}

void TQVKFigure::ReadChildElement(TXmlNode Element)
{
    // Tags match without regard to case: "Line" and "LINE" both make a line.
    const QString tag = Element.Name().toLower();
    std::unique_ptr<TAbstractElement> made;
    if (tag == QLatin1String("line"))
        made = NewElement<TLineElement>();
    else if (tag == QLatin1String("rectangle"))
        made = NewElement<TRectangleElement>();
    else if (tag == QLatin1String("ellipse"))
        made = NewElement<TEllipseElement>();
    else if (tag == QLatin1String("arc"))
        made = NewElement<TArcElement>();
    else if (tag == QLatin1String("polyline"))
        made = NewElement<TPolylineElement>();
    else if (tag == QLatin1String("polygon"))
        made = NewElement<TPolygonElement>();
    else if (tag == QLatin1String("picture"))
        made = NewElement<TPictureElement>();
    else if (tag == QLatin1String("text"))
        made = NewElement<TTextElement>();
    if (!made)
        return; // "devsettings" and tags of no kind
    // InsertElement takes over the unique_ptr, so the plain pointer has to be fetched before the
    // move.
    TAbstractElement *element = made.get();
    InsertElement(std::move(made));
    try {
        if (Element.HasAttribute(QStringLiteral("name")))
            element->SetUniqueName(Element.Attribute(QStringLiteral("name")), false);
        element->ReadFromXML(Element);
        // Problem may still be null at this point; SetProblem later passes it to the whole tree.
        element->Problem = Problem;
    } catch (...) {
        // Only the failing element is taken out. Those read before it stay in the figure, and the
        // rethrown error ends the load.
        RemoveElement(element);
        throw;
    }
}

void TQVKFigure::LogUnknownNode(TXmlNode Node)
{
    // Comments and loose text between elements are ordinary in a document and leave no message;
    // other nodes that are not elements are noted.
    switch (Node.Type()) {
    case TXmlNodeType::Comment:
    case TXmlNodeType::Text:
    case TXmlNodeType::CData:
        return;
    default:
        Note(QStringLiteral("Unknown Node] ") + Node.Name());
    }
}

void TQVKFigure::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("version"), QStringLiteral("0.9"));
    Element.SetAttribute(QStringLiteral("name"), Name());
    Element.SetAttribute(QStringLiteral("width"), QString::number(Width));
    Element.SetAttribute(QStringLiteral("height"), QString::number(Height));
    Element.SetAttribute(QStringLiteral("aashapes"), AntialiasShapes ? QStringLiteral("true") : QStringLiteral("false"));
    Element.SetAttribute(QStringLiteral("aatext"), AntialiasText ? QStringLiteral("true") : QStringLiteral("false"));
    // Each child receives the figure's own node here, whereas in reading each one is given its own
    // node. The children are written in list order.
    for (TAbstractElement *child : Children)
        child->WriteToXML(Element);
}

void TQVKFigure::ImportText(const QString &Text)
{
    ImportTextLines(SplitLines(Text), false);
}

void TQVKFigure::ImportTextLines(const QStringList &Lines, bool)
{
    // These colours run on from line to line: one COLOR line applies to every element after it
    // until the next COLOR line. Elements before the first one get the starting pair.
    TColor fore = 0, back = 0xFFFFFF;
    for (const QString &line : Lines) {
        // The upper-case copy serves only to find the keyword and the colour fields. ImportText
        // below gets the original line, so the wording of a TEXT line keeps its case.
        const QString upper = line.trimmed().toUpper();
        const QStringList fields = upper.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QString keyword = fields.isEmpty() ? QString() : fields.first().trimmed();
        // Blank lines, braces, ID and BOUNDS add nothing. In particular, BOUNDS does not change
        // Width or Height.
        if (keyword.isEmpty() || keyword == QLatin1String("ID") || keyword == QLatin1String("BOUNDS") ||
            keyword == QLatin1String("{") || keyword == QLatin1String("}"))
            continue;
        if (keyword == QLatin1String("COLOR")) {
            // value() gives an empty string for a missing field, so a short COLOR line does not
            // read past the end of the list.
            fore = ColorFromTDL(fields.value(1).trimmed());
            back = ColorFromTDL(fields.value(2).trimmed());
            continue;
        }
        // A keyword of no known kind throws before anything is inserted; elements from earlier
        // lines remain.
        std::unique_ptr<TAbstractElement> made;
        if (keyword == QLatin1String("LINE"))
            made = NewElement<TLineElement>();
        else if (keyword == QLatin1String("RECT"))
            made = NewElement<TRectangleElement>();
        else if (keyword == QLatin1String("ELLIPSE"))
            made = NewElement<TEllipseElement>();
        else if (keyword == QLatin1String("ARC"))
            made = NewElement<TArcElement>();
        else if (keyword == QLatin1String("POLY"))
            made = NewElement<TPolygonElement>();
        else if (keyword == QLatin1String("TEXT"))
            made = NewElement<TTextElement>();
        else
            throw Exception(QStringLiteral("Unexpected element in Figure TDL <%1>").arg(keyword));
        TAbstractElement *element = made.get();
        InsertElement(std::move(made));
        element->Problem = Problem;
        try {
            element->ImportText(line);
            element->AssignDefaultName();
            // Set after ImportText, so the running colours replace whatever colours the element
            // had until then.
            element->ForeColor = fore;
            element->BackColor = back;
        } catch (...) {
            RemoveElement(element);
            throw;
        }
    }
}

void TQVKFigure::SetProblem(TQVKProblem *AProblem)
{
    TPartElement::SetProblem(AProblem);
    // Walks the tree with an explicit stack instead of recursion. With children A and B, where A
    // holds A1, the order is B, A, A1; the order does not matter, since each element just receives
    // the same pointer.
    std::vector<TAbstractElement *> pending(Children.begin(), Children.end());
    while (!pending.empty()) {
        TAbstractElement *e = pending.back();
        pending.pop_back();
        e->Problem = AProblem;
        pending.insert(pending.end(), e->Children.begin(), e->Children.end());
    }
}

void TQVKFigure::Clear()
{
    // The name index goes first and in one piece (one lookup per element
    // would miss the cache every time on a big figure). It shares a name in
    // lower case with its element, so it only lets go of it; the elements
    // then free their names in the order they were made, next to each other
    // in the heap, rather than in the index's order, scattered over it. The
    // elements go last first, as removing them one at a time would.
    Children.clear();
    std::vector<std::unique_ptr<TQVKNamedObject>> owned = std::move(Components.Components);
    // Only the inner vector was moved out, so Manager is still there to be handed to the fresh
    // holder. Replacing the holder drops the old name index before any element is destroyed.
    Components = TQVKObjectHolder(Components.Manager);
    // Popping from the back fixes the order of destruction, which a vector's own clear does not
    // promise.
    while (!owned.empty())
        owned.pop_back();
}

QObject *TQVKFigure::CreateControl(QObject *, const QString &, const QString &)
{
    auto *control = new TFigureControl();
    // A placeholder size; UpdateControl passes on the real one.
    control->resize(1, 1);
    control->setEnabled(false);
    return control;
}

void TQVKFigure::SetupViewPort(TViewPort &ViewPort) const
{
    ViewPort.WindowLeft = 0;
    ViewPort.WindowTop = 0;
    ViewPort.WindowWidth = Width;
    ViewPort.WindowHeight = Height;
    ViewPort.WorldLeft = 0;
    ViewPort.WorldBottom = 0;
    ViewPort.WorldWidth = Width;
    ViewPort.WorldHeight = Height;
}

void TQVKFigure::PaintTo(TGR32ShapePainter &Painter, TViewPort &ViewPort)
{
    SetupViewPort(ViewPort);
    Painter.AntialiasShapes = AntialiasShapes;
    Painter.AntialiasText = AntialiasText;
    Painter.Clear();
    // The bitmap is kept by the control between updates, so a line pattern left by the last
    // painting could carry over into this one. A painter without a buffer skips the step.
    if (Bitmap32 *b = Painter.Buffer()) {
        b->setStipple({0xFF000000u});
        b->resetStipple();
    }
    // The root starts from the identity matrix, so its direct children are placed in plain world
    // units.
    TFigureMatrix p;
    MatrixSetIdentity(p);
    Paint(Painter, ViewPort, p);
}

void TQVKFigure::UpdateControl(QObject *, QObject *Control, int &)
{
    auto *control = qobject_cast<TFigureControl *>(Control);
    if (!control)
        return;
    // Must come before PaintTo, which expects a bitmap of the figure's size.
    control->SetFigureSize(Width, Height);
    try {
        PaintTo(control->Painter, control->ViewPort);
    } catch (...) {
        // The bitmap has already been cleared and perhaps partly painted, so the widget is
        // refreshed even on failure, before the error passes on.
        control->update();
        throw;
    }
    control->update();
}

std::unique_ptr<TQVKNamedObject> NewFigureObject(TQVKObjectHolder *Owner)
{
    return std::make_unique<TQVKFigure>(Owner);
}
