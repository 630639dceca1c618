;;; emacs_test.el --- reposit-mode in Emacs, with eglot as a real client -*- lexical-binding: t -*-

;; SPDX-License-Identifier: Apache-2.0

;;; Commentary:

;; ERT cases for editors/emacs/reposit-mode.el, one ctest test each:
;;   REPOSIT_PROGRAM=<reposit> REPOSIT_MODE_DIR=<editors/emacs> FIXTURES=<dir>
;;   emacs --batch -l emacs_test.el --eval '(ert-run-tests-batch-and-exit (quote CASE))'
;; Emacs runs with Debian's site files (where elpa-eglot puts eglot on the load path) and a
;; scratch HOME, so that no user's configuration takes part.

;;; Code:

(require 'ert)
(require 'cl-lib)
(require 'compile)
(add-to-list 'load-path (getenv "REPOSIT_MODE_DIR"))
(require 'reposit-mode)
(setq reposit-program (getenv "REPOSIT_PROGRAM"))

(defconst reposit-test-fixtures (file-name-as-directory (getenv "FIXTURES")))

(defun reposit-test-wait (predicate what)
  "Wait for PREDICATE to hold, reading the server's output; fail naming WHAT after 20 s."
  (let ((deadline (+ (float-time) 20)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (unless (funcall predicate)
      (ert-fail (format "no %s within 20 s" what)))))

(defun reposit-test-face-at (text)
  "The face of the first character of the first TEXT in the buffer."
  (save-excursion
    (goto-char (point-min))
    (search-forward text)
    (get-text-property (match-beginning 0) 'face)))

(ert-deftest highlighting_comments_and_indentation ()
  (with-temp-buffer
    ;; Keywords in any letter case, a comment straight after a name, a quoted remark.
    (insert "% a model\n"
            "TEMPLATE Pump\n"
            "object Pump%a comment\n"
            "integer stages \"one to four\"\n"
            "Object Impeller\n"
            "Realarray vanes\n"
            "\n"
            "% the end of the impeller\n"
            "  endobject\n"
            "EndObject\n"
            "     EndTemplate\n"
            "Instance Spare\n")
    (reposit-mode)
    (font-lock-ensure)
    (dolist (expected '(("TEMPLATE" . font-lock-keyword-face)
                        ("Pump" . font-lock-function-name-face)
                        ("object" . font-lock-keyword-face)
                        ("Pump%" . font-lock-constant-face)
                        ("%a comment" . font-lock-comment-delimiter-face)
                        ("a comment" . font-lock-comment-face)
                        ("integer" . font-lock-type-face)
                        ("stages" . font-lock-variable-name-face)
                        ("\"one" . nil)
                        ("Realarray" . font-lock-type-face)
                        ("endobject" . font-lock-keyword-face)
                        ("Spare" . font-lock-function-name-face)))
      (should (equal (cons (car expected) (reposit-test-face-at (car expected))) expected)))

    (indent-region (point-min) (point-max))
    (should (equal (buffer-string)
                   (concat "% a model\n"
                           "TEMPLATE Pump\n"
                           "  object Pump%a comment\n"
                           "    integer stages \"one to four\"\n"
                           "    Object Impeller\n"
                           "      Realarray vanes\n"
                           "\n"
                           "      % the end of the impeller\n"
                           "    endobject\n"
                           "  EndObject\n"
                           "EndTemplate\n"
                           "Instance Spare\n")))

    ;; Commenting a line out uses `%'.
    (goto-char (point-min))
    (forward-line 4)
    (comment-line 1)
    (forward-line -1)
    (should (looking-at-p "    % Object Impeller$"))))

(ert-deftest definition_files_open_in_the_mode ()
  (let ((buffer (find-file-noselect (concat reposit-test-fixtures "long.def"))))
    (unwind-protect
        (should (eq (buffer-local-value 'major-mode buffer) 'reposit-mode))
      (kill-buffer buffer))))

;; The checker's lines read by compilation mode with this regexp alone: each message at its
;; file, line and column, warnings and notes told apart from errors, and the first error
;; visited at its place.
(ert-deftest compilation_reads_the_checker ()
  (let* ((default-directory reposit-test-fixtures)
         (compilation-error-regexp-alist '(reposit))
         (output (with-output-to-string
                   (with-current-buffer standard-output
                     (call-process reposit-program nil t nil "check" "--format=gnu"
                                   "long.def")))))
    (with-current-buffer (get-buffer-create "*reposit check*")
      (erase-buffer)
      (insert output)
      (compilation-mode)
      (compilation--ensure-parse (point-max))
      (goto-char (point-min))
      (let (found)
        (while (not (eobp))
          (let ((message (get-text-property (point) 'compilation-message)))
            (when message
              (let ((loc (compilation--message->loc message)))
                (push (list (caar (compilation--loc->file-struct loc))
                            (compilation--loc->line loc) (compilation--loc->col loc)
                            (compilation--message->type message))
                      found))))
          (forward-line 1))
        ;; Types: 2 error, 1 warning, 0 information.
        (should (equal (nreverse found)
                       '(("long.def" 1 80 1) ("long.def" 1 80 2) ("long.def" 4 5 2)
                         ("long.def" 4 5 0)))))
      (goto-char (point-min))
      (search-forward "Intger")
      (compile-goto-error)
      (should (equal (file-name-nondirectory (buffer-file-name)) "long.def"))
      (should (equal (list (line-number-at-pos) (current-column)) '(4 4)))
      (should (looking-at-p "Intger x")))))

;; M-x eglot in a definition file with a misspelt keyword after a line longer than a piece:
;; eglot starts `reposit lsp' as the mode registered it, without asking, and shows the
;; server's error on the editor's line 4, at "Intger". The file is visited in a window, as a
;; user's is, for Flymake starts its checks on a buffer that is shown.
(ert-deftest eglot_shows_the_diagnostic_on_its_line ()
  (require 'eglot)
  (let ((buffer (find-file (concat reposit-test-fixtures "long.def"))))
    (with-current-buffer buffer
      (unwind-protect
          (progn
            (call-interactively #'eglot)
            (reposit-test-wait #'eglot-current-server "eglot connection")
            (let ((on-line-4
                   (lambda ()
                     (cl-find-if (lambda (d)
                                   (string-match-p "Intger" (flymake-diagnostic-text d)))
                                 (flymake-diagnostics)))))
              (reposit-test-wait on-line-4 "diagnostic of \"Intger\"")
              (let ((diagnostic (funcall on-line-4)))
                (goto-char (flymake-diagnostic-beg diagnostic))
                (should (equal (list (line-number-at-pos) (current-column)) '(4 4)))
                (should (looking-at-p "Intger"))
                (should (eq (flymake-diagnostic-type diagnostic) 'eglot-error)))))
        (when (eglot-current-server)
          (eglot-shutdown (eglot-current-server)))
        (kill-buffer buffer)))))

;;; emacs_test.el ends here
