object FormMain: TFormMain
  BorderStyle = bsSingle
  Position = poScreenCenter
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  ClientWidth = 565
  ClientHeight = 486
  Constraints.MinWidth = 565
  Constraints.MinHeight = 486
  Caption = 'Tormhollow Parlox V'
  OnCreate = FormCreate
  OnCloseQuery = FormCloseQuery
  object Panel1: TPanel
    Align = alClient
    BevelOuter = bvNone
    object GroupBox1: TGroupBox
      Left = 8
      Top = 4
      Width = 549
      Height = 455
      Caption = ' Status '
      object StatusView: TListView
        Left = 16
        Top = 20
        Width = 517
        Height = 233
        ViewStyle = vsReport
        ReadOnly = True
        RowSelect = True
        HideSelection = False
        PopupMenu = ThreadsPopup
        Columns = <
          item
            Caption = 'Thread'
            Width = 46
          end
          item
            Caption = 'Typ'
            Width = 46
            Alignment = taCenter
          end
          item
            Caption = 'Bytes    '
            Width = 60
            Alignment = taRightJustify
          end
          item
            Caption = 'Status'
            Width = 361
          end>
      end
      object LogList: TListBox
        Left = 16
        Top = 261
        Width = 517
        Height = 185
        Style = lbOwnerDrawFixed
        ItemHeight = 34
        PopupMenu = MailPopup
        OnDrawItem = LogListDrawItem
        OnDblClick = LogListDblClick
      end
    end
    object StatusBar: TdfsStatusBar
      Align = alBottom
      Height = 19
      Panels = <
        item
          Width = 263
        end
        item
          Width = 75
        end
        item
          Width = 75
        end
        item
          Width = 75
        end
        item
          Width = 75
        end>
    end
  end
  object OpenDialog: TOpenDialog
    Title = 'Konfiguration öffnen'
    Filter = 'Parlox Konfiguration|*.cfg|Crosspoint Boxenkonfiguration|*.bfg'
  end
  object VersionInfo: TStVersionInfo
  end
  object SaveDialog: TSaveDialog
    Title = 'Konfiguration speichern'
    DefaultExt = '*.cfg'
    Filter = 'Parlox Konfiguration (*.cfg)|*.cfg'
    Options = [ofOverwritePrompt, ofHideReadOnly]
  end
  object BarImageList: TImageList
    Width = 16
    Height = 16
  end
  object dxBarManager: TdxBarManager
    Categories.Strings = ('Konfiguration' 'Default' 'Parlox' 'Tools' 'Hilfe' 'Menus')
    Images = BarImageList
    Bars = <
      item
        Caption = 'Main Menu'
        IsMainMenu = True
        Row = 0
        ItemLinks = <
          item
            Item = dxBarManagerxBarSubItem1
          end
          item
            Item = Konfiguraton1
          end
          item
            Item = Tools1
          end
          item
            Item = Hilfe1
          end>
      end
      item
        Caption = 'Toolbar'
        Row = 1
        ItemLinks = <
          item
            Item = Laden1
          end
          item
            Item = Editieren1
          end
          item
            Item = BarButtonStart
          end
          item
            Item = BarButtonMultiStart
          end
          item
            Item = BarButtonOrderNews
          end
          item
            Item = BarButtonExit
          end>
      end>
    object dxBarManagerxBarSubItem1: TdxBarSubItem
      Caption = '&Parlox'
      Category = 5
      ItemLinks = <
        item
          Item = ButtonOptionen
        end
        item
          Item = dxBarManagerxBarButton1
        end
        item
          Item = BarButtonExit
          BeginGroup = True
        end>
    end
    object ButtonOptionen: TdxBarButton
      Caption = '&Optionen...'
      Category = 2
      Hint = 'Optionen'
      ShortCut = F5
      OnClick = ButtonOptionenClick
    end
    object dxBarManagerxBarButton1: TdxBarButton
      Caption = '&Wizard...'
      Category = 2
      Hint = 'Wizard'
      ShortCut = F6
      OnClick = dxBarManagerxBarButton1Click
    end
    object BarButtonExit: TdxBarButton
      Caption = '&Ende'
      Category = 2
      Hint = 'Ende'
      ImageIndex = 1
      ShortCut = 32856
      OnClick = BarButtonExitClick
    end
    object Konfiguraton1: TdxBarSubItem
      Caption = '&Konfiguration'
      Category = 5
      ItemLinks = <
        item
          Item = Neu1
        end
        item
          Item = Laden1
        end
        item
          Item = Editieren1
        end
        item
          Item = BarButtonOrderNews
        end
        item
          Item = Speichern1
        end
        item
          Item = Speichernunter1
        end>
    end
    object Neu1: TdxBarButton
      Caption = '&Neu'
      Category = 0
      ImageIndex = 3
      OnClick = Neu1Click
    end
    object Laden1: TdxBarButton
      Caption = '&Laden...'
      Category = 0
      Hint = 'Laden'
      ImageIndex = 7
      OnClick = Laden1Click
    end
    object Editieren1: TdxBarButton
      Caption = '&Konfiguration...'
      Category = 0
      Hint = 'Konfiguration bearbeiten'
      ImageIndex = 6
      ShortCut = F3
      OnClick = Editieren1Click
    end
    object BarButtonOrderNews: TdxBarButton
      Caption = 'News &bestellen...'
      Category = 0
      Hint = 'News bestellen'
      ImageIndex = 11
      OnClick = BarButtonOrderNewsClick
    end
    object Speichern1: TdxBarButton
      Caption = '&Speichern'
      Category = 0
      ImageIndex = 4
      OnClick = Speichern1Click
    end
    object Speichernunter1: TdxBarButton
      Caption = 'Speichern &unter...'
      Category = 0
      OnClick = Speichernunter1Click
    end
    object Tools1: TdxBarSubItem
      Caption = '&Online'
      Category = 5
      ItemLinks = <
        item
          Item = BarButtonStart
        end
        item
          Item = BarButtonMultiStart
        end
        item
          Item = Telnet1
          BeginGroup = True
        end>
    end
    object BarButtonStart: TdxBarButton
      Caption = '&Start'
      Category = 3
      Hint = 'Start'
      ImageIndex = 2
      ShortCut = F7
      OnClick = BarButtonStartClick
    end
    object BarButtonMultiStart: TdxBarButton
      Caption = '&MultiStart'
      Category = 3
      Hint = 'MultiStart'
      ImageIndex = 10
      ShortCut = F8
      OnClick = BarButtonMultiStartClick
    end
    object Telnet1: TdxBarButton
      Caption = '&Telnet'
      Category = 3
      OnClick = Telnet1Click
    end
    object Hilfe1: TdxBarSubItem
      Caption = '&Hilfe'
      Category = 5
      ItemLinks = <
        item
          Item = ber1
        end>
    end
    object ber1: TdxBarButton
      Caption = 'Ü&ber...'
      Category = 4
      Hint = 'Über'
      ImageIndex = 12
      OnClick = ber1Click
    end
  end
  object TrayIcon: TStTrayIcon
    MinimizeToTray = True
    CloseToTray = False
  end
  object MailPopup: TPopupMenu
    OnPopup = MailPopupPopup
    object MsgLesen: TMenuItem
      Caption = '&Lesen...'
      Default = True
      OnClick = LogListDblClick
    end
    object MsgLoeschen: TMenuItem
      Caption = '&Löschen...'
      OnClick = MsgLoeschenClick
    end
  end
  object ThreadsPopup: TPopupMenu
    object ButtonEndTasks: TMenuItem
      Caption = 'Tasks &sicher abbrechen'
      OnClick = ButtonEndTasksClick
    end
    object AlleTaskshartbeenden1: TMenuItem
      Caption = 'Tasks &hart abbrechen'
      OnClick = AlleTaskshartbeenden1Click
    end
  end
end
