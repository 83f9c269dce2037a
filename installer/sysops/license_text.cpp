// The end-user agreement shown by the installer. One clause a line; the window wraps the
// lines to its width.

#include "installer/sysops/config.h"

namespace varnel {

// A raw string literal, so the quotation marks and parentheses in the clauses need no escapes,
// blank lines between sections stay as written, and the text ends with one line break after its
// last line. The view points at the literal's static storage, so it stays valid for the whole run
// and copying the view never copies the text. Any edit must keep a right parenthesis directly
// followed by a double quote out of the text, since that pair ends the literal.
const std::string_view LICENSE_TEXT =
    R"(QOR LUMET END-USER LICENSE AGREEMENT

Please read this End-User License Agreement carefully before installing or using Qor Lumet. By ticking the acceptance box in the installer, or by installing, copying or otherwise using the software, you agree to be bound by the terms of this Agreement. If you do not agree to these terms, do not install or use the software and close the installer.

1. DEFINITIONS
1.1. "Agreement" means this End-User License Agreement, including any terms that are expressly incorporated into it by reference.
1.2. "Norvane", "we", "us" and "our" mean Norvane, the publisher of Qor Lumet, together with its successors and permitted assigns.
1.3. "You" and "your" mean the individual who installs or uses the Software, or, where the Software is installed or used on behalf of a company or other legal entity, that entity, in which case the individual accepting this Agreement confirms that he or she has the authority to bind that entity.
1.4. "Software" means the Qor Lumet offer analysis program in object code form, including its Russian and English language builds, its installer, the reference tables, texts, colour schemes, icons and other data supplied with it, and any updates, fixes or additional components that Norvane supplies and that are not accompanied by terms of their own.
1.5. "Documentation" means any explanatory material about the Software that Norvane makes available, whether inside the Software, on the publisher's web site or in any other form.
1.6. "Device" means a single physical or virtual computer running a supported version of the Microsoft Windows operating system on which the Software is installed.
1.7. "Results" means the figures, scores, statuses, verdicts, warnings, factors and recommendations that the Software displays for the offer parameters that you enter.

2. ACCEPTANCE OF THIS AGREEMENT
2.1. The installer will not copy any files of the Software to your Device until you have confirmed that you accept this Agreement. Your confirmation has the same effect as a signature on a written contract.
2.2. If you install the Software on behalf of another person or organisation, you are responsible for bringing this Agreement to the attention of every person who will use the Software under that installation.
2.3. If you do not accept this Agreement, you may cancel the installation at any time before copying begins, and no part of the Software will be placed on your Device by the installer.
2.4. You confirm that you are at least eighteen years of age, or the age of legal majority in your place of residence if that age is higher, and that you have full legal capacity to enter into this Agreement.

3. GRANT OF LICENSE
3.1. Subject to your continued compliance with this Agreement, Norvane grants you a non-exclusive, non-transferable, non-sublicensable, revocable licence to install and use the Software on the Devices that you own or control, for your own internal business or personal purposes.
3.2. You may make one copy of the installer solely for backup or archival purposes, provided that the copy carries all notices of ownership that appear on the original.
3.3. The Software is licensed, not sold. All rights that are not expressly granted to you in this Agreement are reserved by Norvane and its licensors.
3.4. Where you obtained the Software under a separate written agreement with Norvane that sets out a number of users, Devices or a licence period, the limits of that agreement apply in addition to this Agreement, and the separate agreement prevails in case of conflict.

4. RESTRICTIONS ON USE
4.1. You may not sell, rent, lease, lend, sublicense, distribute, publish or otherwise make the Software available to any third party, whether for payment or free of charge, except as expressly permitted in this Agreement.
4.2. You may not modify, translate, adapt or create derivative works of the Software, and you may not remove, alter or obscure any notice of ownership, trademark or copyright contained in or on the Software.
4.3. You may not reverse engineer, decompile, disassemble or otherwise attempt to derive the source code, the reference tables or the evaluation rules of the Software, except to the extent that such activity is expressly permitted by applicable law notwithstanding this limitation.
4.4. You may not use the Software to build a competing product or service, to offer a hosted or time-sharing service to third parties, or to extract its reference data for use outside the Software.
4.5. You may not use the Software in any way that breaches applicable law, including laws on advertising, consumer protection, gambling, financial services, unfair competition and the protection of personal data, or in any way that infringes the rights of others.
4.6. You may not circumvent, disable or interfere with any feature of the Software or the installer that protects the Software or the Device on which it runs.

5. INSTALLATION AND ADMINISTRATOR RIGHTS
5.1. The installer may ask for administrator rights on your Device. It uses these rights only to copy the Software into the installation folder that you choose, to end running copies of the Software before replacing its files, to create the shortcuts that you select and to register the Software in the system's list of installed programs.
5.2. Before copying, the installer ends every running process of the Software's program file so that its files can be replaced. Save your work in any running copy of the Software before you start the installation.
5.3. The installer writes an uninstall script into the installation folder and an uninstall entry into the system registry. You may remove the Software at any time through the system's list of installed programs.
5.4. You are responsible for choosing an installation folder that you are entitled to use, and for keeping backups of any data on your Device before installing, updating or removing the Software.

6. OWNERSHIP AND INTELLECTUAL PROPERTY
6.1. The Software, its structure, organisation, reference tables, evaluation rules, texts, graphics, icons and Documentation are the property of Norvane or its licensors and are protected by copyright, trade secret and other intellectual property laws and international treaties.
6.2. "Qor Lumet", "Norvane" and the associated logos are trademarks of Norvane. This Agreement gives you no right to use them, except to refer to the Software truthfully.
6.3. If you send Norvane suggestions, ideas or other feedback about the Software, you grant Norvane a perpetual, irrevocable, worldwide, royalty-free right to use that feedback for any purpose, without any obligation to you.
6.4. Names of traffic sources, advertising networks and other third-party products that appear in the Software are the property of their respective owners and are used for identification only. Their appearance implies no endorsement, sponsorship or affiliation.

7. ESTIMATES AND NO FINANCIAL ADVICE
7.1. The Software is a calculation aid. Its Results are estimates derived mechanically from the parameters that you enter and from general reference tables; they are not forecasts of actual performance.
7.2. The risk score, the moderation status of a traffic source and the verdict reflect general assumptions made by Norvane at the time the Software was built. Advertising networks change their rules, prices and moderation practices frequently and without notice, and the Software does not check them.
7.3. Nothing in the Software or the Documentation is financial, investment, legal, tax or regulatory advice. You alone decide whether to launch, fund, change or stop any advertising campaign, and you alone bear the financial consequences of those decisions.
7.4. Before you spend money on traffic, verify the current terms of the offer, the rules of the traffic source and the laws that apply to the vertical in every country where the campaign will run.
7.5. You are responsible for the accuracy of the parameters that you enter. Results computed from incorrect, incomplete or outdated parameters will be incorrect.

8. THIRD-PARTY SERVICES AND ADVERTISING PLATFORMS
8.1. The Software does not connect to any advertising network, affiliate network, tracker or payment service, and it does not send or receive campaign data over the network.
8.2. The About window of the Software contains links to web sites. Opening such a link starts your default web browser; the sites are operated by their owners under their own terms and privacy policies, for which Norvane is not responsible.
8.3. Your use of any advertising platform, affiliate programme or other third-party service, including any service named in the Software, is governed solely by your agreement with the provider of that service.

9. PRIVACY AND DATA
9.1. The Software does not collect, store or transmit personal data. The parameters that you enter are kept in the memory of your Device while the Software runs and are discarded when you close it.
9.2. The Software does not read or write configuration files and keeps no record of the offers you evaluate. Apart from its own program files, shortcuts, uninstall script, uninstall entry and icon files in the temporary folder, it stores nothing on your Device.
9.3. If you contact Norvane for support, the information you provide will be used only to answer your request and will be handled in accordance with the privacy notice published by Norvane at that time.

10. UPDATES AND SUPPORT
10.1. Norvane may, but is not obliged to, provide updates, fixes or new versions of the Software. An update may change, add or remove features and reference data, and may be subject to additional terms that are presented to you with it.
10.2. To install an update, you run its installer, which replaces the files of the installed version. The provisions of Section 5 apply to every such installation.
10.3. Norvane is not obliged to provide maintenance, support or consulting services under this Agreement. Any support that Norvane chooses to provide is provided on an "as is" basis and may be withdrawn at any time.

11. WARRANTY DISCLAIMER
11.1. To the maximum extent permitted by applicable law, the Software and the Documentation are provided "as is" and "as available", with all faults and without warranty of any kind.
11.2. Norvane expressly disclaims all warranties and conditions, whether express, implied or statutory, including any implied warranties or conditions of merchantability, satisfactory quality, fitness for a particular purpose, accuracy, quiet enjoyment and non-infringement of third-party rights.
11.3. Norvane does not warrant that the Software will meet your requirements, that it will operate without interruption or error, that its Results will be accurate or complete, or that defects in the Software will be corrected.
11.4. No oral or written information or advice given by Norvane or its representatives creates a warranty or in any way increases the scope of this disclaimer.
11.5. Some jurisdictions do not allow the exclusion of implied warranties. In those jurisdictions the exclusions above apply to the greatest extent that the law permits, and any warranty that cannot be excluded is limited to ninety days from the date of installation.

12. LIMITATION OF LIABILITY
12.1. To the maximum extent permitted by applicable law, in no event shall Norvane or its licensors be liable for any indirect, incidental, special, consequential, exemplary or punitive damages, or for any loss of profits, revenue, advertising spend, business, goodwill, data or anticipated savings, arising out of or in connection with this Agreement or the use of or inability to use the Software, even if Norvane has been advised of the possibility of such damages.
12.2. Without limiting Clause 12.1, Norvane shall not be liable for any loss that results from a decision to launch, continue, scale or stop an advertising campaign, from the blocking or moderation of an advertising account, or from the terms of any offer or traffic source.
12.3. To the maximum extent permitted by applicable law, the total liability of Norvane for all claims arising out of or relating to this Agreement or the Software shall not exceed the amount that you actually paid for the licence to the Software in the twelve months before the event that gave rise to the claim, or, where you paid nothing, the equivalent of fifty euros.
12.4. Nothing in this Agreement limits or excludes liability for death or personal injury caused by negligence, for fraud or fraudulent misrepresentation, or for any other liability that cannot be limited or excluded by law.

13. INDEMNIFICATION
13.1. You agree to defend, indemnify and hold harmless Norvane and its officers, employees and agents from and against all claims, damages, losses, liabilities, costs and expenses, including reasonable legal fees, that arise from your breach of this Agreement or from your use of the Software in breach of applicable law or of the rights of any third party.
13.2. Norvane will notify you promptly of any claim covered by Clause 13.1 and may, at its own expense, take part in the defence of that claim with counsel of its own choice.

14. TERM AND TERMINATION
14.1. This Agreement takes effect when you accept it and remains in force until it is terminated.
14.2. You may terminate this Agreement at any time by removing the Software from all of your Devices and destroying every copy of it that you hold.
14.3. This Agreement terminates automatically and without notice if you fail to comply with any of its terms. Norvane may also terminate it by notice to you if it reasonably believes that you have breached it.
14.4. On termination, all rights granted to you under this Agreement end, and you must stop using the Software at once and remove it from all of your Devices.
14.5. Sections 6, 7, 11, 12, 13, 16 and 17, and any other provision that by its nature is intended to survive, survive the termination of this Agreement.

15. EXPORT CONTROL AND COMPLIANCE WITH LAWS
15.1. You agree to comply with all export and import laws, sanctions and embargoes that apply to the Software and to your use of it.
15.2. You confirm that you are not located in, under the control of, or a national or resident of any country or territory, and that you are not a person or entity, to which the supply of the Software is prohibited under such laws.
15.3. You are solely responsible for obtaining any licence, registration or approval that your advertising activity requires in the countries where it takes place.

16. GOVERNING LAW AND DISPUTE RESOLUTION
16.1. This Agreement and any dispute or claim arising out of or in connection with it are governed by the laws of the country in which Norvane has its registered office, without regard to its rules on conflict of laws. The United Nations Convention on Contracts for the International Sale of Goods does not apply.
16.2. The parties shall first try to settle any dispute amicably by written negotiation for a period of thirty days from the date on which one party notifies the other of the dispute.
16.3. Any dispute that is not settled by negotiation shall be submitted to the competent courts at the place of Norvane's registered office, unless mandatory consumer protection law gives you the right to bring proceedings in the courts of your place of residence.
16.4. Nothing in this Section prevents Norvane from seeking urgent injunctive relief in any competent court to protect its intellectual property or confidential information.

17. GENERAL PROVISIONS
17.1. This Agreement is the entire agreement between you and Norvane concerning the Software and supersedes all prior or contemporaneous understandings regarding its subject matter.
17.2. If any provision of this Agreement is held to be invalid or unenforceable, that provision shall be enforced to the maximum extent permissible and the remaining provisions shall remain in full force and effect.
17.3. No failure or delay by Norvane in exercising any right under this Agreement operates as a waiver of that right, and no single or partial exercise of a right precludes any further exercise of it.
17.4. You may not assign or transfer this Agreement or any rights under it without the prior written consent of Norvane. Norvane may assign this Agreement to an affiliate or to a successor of its business.
17.5. Norvane may amend this Agreement for future versions of the Software. The version of the Agreement presented with an installer applies to the Software installed by that installer.
17.6. Headings are for convenience only and do not affect the interpretation of this Agreement. Where this Agreement is provided in more than one language, the English version prevails.
17.7. If you have any questions about this Agreement, please contact Norvane through the contact details given on the publisher's web site.

Copyright (c) Norvane. All rights reserved.
)";

}  // namespace varnel
