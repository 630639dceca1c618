;;; reposit-mode.el --- Definition files of reposit_int -*- lexical-binding: t -*-

;; SPDX-License-Identifier: Apache-2.0
;; Package-Requires: ((emacs "26.1"))
;; Keywords: languages

;;; Commentary:

;; A major mode for the definition files that reposit_int reads: keywords, types and names
;; highlighted, `%' comments, indentation by the depth of definitions and objects.  With
;; eglot it starts `reposit lsp' for them, and compilation mode reads the lines of
;; `reposit check --format=gnu'.  In init.el:
;;
;;   (add-to-list 'load-path "/path/to/share/reposit_int/editors/emacs")
;;   (require 'reposit-mode)
;;   (add-hook 'reposit-mode-hook #'eglot-ensure)   ; or M-x eglot in a definition file
;;
;; Files ending in .def open in this mode; `reposit-program' names the tool when it is not
;; "reposit" on the PATH.

;;; Code:

(defgroup reposit nil
  "Definition files of reposit_int."
  :group 'languages
  :prefix "reposit-")

(defcustom reposit-program "reposit"
  "The reposit tool, which eglot starts as `PROGRAM lsp'.
A name found on the variable `exec-path', or a full path."
  :type 'string)

(defcustom reposit-indent-offset 2
  "Columns of indentation for each open definition and object."
  :type 'integer
  :safe #'integerp)

;; The first token of a line is its keyword, in any letter case; the second is a name, any
;; run of characters but blanks and `%'.
(defun reposit--keyword-line (keywords)
  "A regexp for a line whose first token is one of KEYWORDS.
Group 1 is that keyword, group 2 the name after it, if any."
  (concat "^[ \t]*\\(" (regexp-opt keywords) "\\)"
          "\\(?:[ \t]+\\([^ \t\n%]+\\)\\)?\\(?:[ \t%]\\|$\\)"))

(defconst reposit--openers '("Template" "Access" "Instance" "Object"))
(defconst reposit--closers '("EndTemplate" "EndAccess" "EndInstance" "EndObject"))
(defconst reposit--types '("Integer" "Enum" "Real" "String" "Intarray" "Realarray"))

(defconst reposit-font-lock-keywords
  `((,(reposit--keyword-line '("Template" "Access" "Instance"))
     (1 font-lock-keyword-face) (2 font-lock-function-name-face nil t))
    (,(reposit--keyword-line '("Object"))
     (1 font-lock-keyword-face) (2 font-lock-constant-face nil t))
    (,(reposit--keyword-line reposit--closers) (1 font-lock-keyword-face))
    (,(reposit--keyword-line reposit--types)
     (1 font-lock-type-face) (2 font-lock-variable-name-face nil t)))
  "What `reposit-mode' highlights: keywords, types and the names they introduce.")

(defvar reposit-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?% "<" table)
    (modify-syntax-entry ?\n ">" table)
    ;; A name may hold quotes and punctuation: none of them opens a string.
    (dolist (char '(?\" ?' ?_ ?- ?. ?/ ?: ?$ ?# ?@ ?! ?? ?* ?+ ?= ?< ?> ?& ?| ?^ ?~ ?,))
      (modify-syntax-entry char "_" table))
    table)
  "Syntax table of `reposit-mode': `%' starts a comment up to the line end.")

(defun reposit--line-keyword ()
  "The first token of the current line.
Nil when the line holds only blanks and a comment."
  (save-excursion
    (beginning-of-line)
    (when (looking-at "[ \t]*\\([^ \t\n%]+\\)")
      (match-string-no-properties 1))))

(defun reposit--member (token keywords)
  "Whether TOKEN is one of KEYWORDS, letter case aside."
  (and token (member-ignore-case token keywords)))

(defun reposit-indentation ()
  "The column of the current line, one `reposit-indent-offset' per open block.
It is that of the nearest line above with a keyword, one step further
in when that line opens a definition or an object, and one step back
when the current line closes one."
  (save-excursion
    (let ((closes (reposit--member (reposit--line-keyword) reposit--closers))
          (column 0))
      (beginning-of-line)
      (while (and (zerop (forward-line -1))
                  (not (reposit--line-keyword))))
      (let ((above (reposit--line-keyword)))
        (when above
          (setq column (current-indentation))
          (when (reposit--member above reposit--openers)
            (setq column (+ column reposit-indent-offset)))))
      (when closes
        (setq column (- column reposit-indent-offset)))
      (max column 0))))

(defun reposit-indent-line ()
  "Indent the current line by its depth, keeping point's place in the text."
  (interactive)
  (let ((column (reposit-indentation)))
    (if (<= (current-column) (current-indentation))
        (indent-line-to column)
      (save-excursion (indent-line-to column)))))

;;;###autoload
(define-derived-mode reposit-mode prog-mode "reposit"
  "Major mode for definition files of reposit_int.
\\{reposit-mode-map}"
  :syntax-table reposit-mode-syntax-table
  (setq-local comment-start "% ")
  (setq-local comment-start-skip "%+[ \t]*")
  (setq-local comment-end "")
  (setq-local font-lock-defaults '(reposit-font-lock-keywords nil t))
  (setq-local indent-line-function #'reposit-indent-line)
  (setq-local indent-tabs-mode nil))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.def\\'" . reposit-mode))

;; The lines of `reposit check --format=gnu', "PATH:LINE:COLUMN: error|warning|note: TEXT",
;; the column counted from 1 as compilation mode counts it; notes count as information.
(defvar compilation-error-regexp-alist-alist)
(defvar compilation-error-regexp-alist)
(with-eval-after-load 'compile
  (add-to-list 'compilation-error-regexp-alist-alist
               '(reposit
                 "^\\([^:\n]+\\):\\([0-9]+\\):\\([0-9]+\\): \\(?:error\\|\\(warning\\)\\|\\(note\\)\\): "
                 1 2 3 (4 . 5)))
  (add-to-list 'compilation-error-regexp-alist 'reposit))

(defun reposit-eglot-contact (&optional _interactive)
  "The language server's command line for eglot: `reposit-program' lsp."
  (list reposit-program "lsp"))

(defvar eglot-server-programs)
;;;###autoload
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(reposit-mode . reposit-eglot-contact)))

(provide 'reposit-mode)

;;; reposit-mode.el ends here
